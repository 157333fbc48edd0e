/* Input devices, on a kernel that may have no input core. */
#ifndef ZEL_LINUX_INPUT_H
#define ZEL_LINUX_INPUT_H

#include <platform_types.h>

C_DECLS_BEGIN

struct input_dev;

/* The texts are not copied. */
typedef struct {
    const char *name;
    const char *phys;
    uint16_t busType;
    uint32_t eventBits;
    uint32_t digitizerKeyBits; /* the 32 key codes from BTN_DIGI */
} ZelInputDescription;

enum { ZEL_INPUT_EV_ABS = 0x03 };
enum { ZEL_INPUT_ABS_X = 0x00, ZEL_INPUT_ABS_Y = 0x01, ZEL_INPUT_ABS_PRESSURE = 0x18, ZEL_INPUT_BTN_TOUCH = 0x14A };

/* Null without memory, and when the kernel had no input core as this driver loaded. */
struct input_dev *ZEL_inputAllocate(const ZelInputDescription *description);
void ZEL_inputAddAxis(struct input_dev *device, uint32_t axis, int32_t maximum);
int ZEL_inputRegister(struct input_dev *device);

/* A device ends by one of these two: unregistering also frees it. */
void ZEL_inputUnregister(struct input_dev *device);
void ZEL_inputFree(struct input_dev *device);

void ZEL_inputReportKey(struct input_dev *device, uint32_t key, bool down);
void ZEL_inputReportAbs(struct input_dev *device, uint32_t axis, int32_t value);
void ZEL_inputSync(struct input_dev *device);

C_DECLS_END

#endif
