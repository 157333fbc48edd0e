/* Input devices, on a kernel that may have no input core. */
#include "core/linux/input.h"

#include <joq_resources.h>
#include <linux/input.h>

/* The module loader looks these up, and leaves a missing one null. JOQ_symbolGet() may see GPL-only exports alone. */
#pragma weak input_allocate_device
#pragma weak input_register_device
#pragma weak input_unregister_device
#pragma weak input_free_device
#pragma weak input_set_abs_params
#pragma weak input_event

/*
 * One module exports them all, so whoever has a device can call the rest. Volatile keeps the calls indirect: the loader
 * refuses a branch to a missing function.
 */
static const volatile struct {
    typeof(input_allocate_device) *allocate;
    typeof(input_register_device) *add;
    typeof(input_unregister_device) *remove;
    typeof(input_free_device) *free;
    typeof(input_set_abs_params) *setAxis;
    typeof(input_event) *event;
} gInputOps = {
    input_allocate_device, input_register_device, input_unregister_device,
    input_free_device,     input_set_abs_params,  input_event,
};

_Static_assert(ZEL_INPUT_EV_ABS == EV_ABS && ZEL_INPUT_ABS_X == ABS_X && ZEL_INPUT_ABS_Y == ABS_Y &&
                   ZEL_INPUT_ABS_PRESSURE == ABS_PRESSURE && ZEL_INPUT_BTN_TOUCH == BTN_TOUCH,
               "the codes are the kernel's");

struct input_dev *ZEL_inputAllocate(const ZelInputDescription *description)
{
    struct input_dev *device = gInputOps.allocate && !JOQ_kernelCallFails() ? gInputOps.allocate() : NULL;

    if (!device)
        return NULL;
    device->name = description->name;
    device->phys = description->phys;
    device->id.bustype = description->busType;
    /* The input core takes EV_FF as a promise of force-feedback state, which these devices do not have. */
    device->evbit[0] = description->eventBits & ~BIT_MASK(EV_FF);
    device->keybit[BIT_WORD(BTN_DIGI)] |= description->digitizerKeyBits;
    return device;
}

void ZEL_inputAddAxis(struct input_dev *device, uint32_t axis, int32_t maximum)
{
    gInputOps.setAxis(device, axis, 0, maximum, 0, 0);
}

int ZEL_inputRegister(struct input_dev *device) { return JOQ_kernelCallFails() ? -ENOMEM : gInputOps.add(device); }

void ZEL_inputUnregister(struct input_dev *device) { gInputOps.remove(device); }

void ZEL_inputFree(struct input_dev *device) { gInputOps.free(device); }

void ZEL_inputReportKey(struct input_dev *device, uint32_t key, bool down)
{
    gInputOps.event(device, EV_KEY, key, down);
}

void ZEL_inputReportAbs(struct input_dev *device, uint32_t axis, int32_t value)
{
    gInputOps.event(device, EV_ABS, axis, value);
}

void ZEL_inputSync(struct input_dev *device) { gInputOps.event(device, EV_SYN, SYN_REPORT, 0); }
