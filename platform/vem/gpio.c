/* Claims, directions and levels of GPIO pins. Levels are raw: what a level means is the caller's business. */
#include <linux/bitops.h>
#include <linux/module.h>
#include <linux/notifier.h>

#include "internal.h"

#define LINUX_DIRECTION_OUT 0
#define MAX_DRIVE 15

static DECLARE_BITMAP(claimedPins, ARCH_NR_GPIOS);

/*
 * The level last set since the pin's direction was chosen or the pin released. gpiolib cannot read the output latch
 * of an input, yet wants a level when the pin becomes an output.
 */
enum { PRESET_NONE, PRESET_LOW, PRESET_HIGH };
static u8 presets[ARCH_NR_GPIOS];

struct gpio_desc *vemFindPin(u32 pin)
{
    struct gpio_desc *desc = gpio_is_valid(pin) ? gpio_to_desc(pin) : NULL;

    return desc && !gpiod_cansleep(desc) ? desc : NULL;
}

static int makeOutput(struct gpio_desc *desc, u8 preset)
{
    const int present = gpiod_get_raw_value(desc);

    if (present < 0)
        return present;
    /* Writing an output's level back could undo a change that an interrupt has made meanwhile. */
    if (gpiod_get_direction(desc) == LINUX_DIRECTION_OUT)
        return 0;
    return gpiod_direction_output_raw(desc, preset == PRESET_NONE ? present : preset == PRESET_HIGH);
}

int VEM_gpioSetDirection(uint32_t gpio, uint32_t direction)
{
    const u32 pin = vemPinOf(gpio);
    struct gpio_desc *desc = vemFindPin(pin);
    u8 preset;

    if (!desc || direction > VEM_GPIO_INPUT)
        return -EINVAL;
    preset = READ_ONCE(presets[pin]);
    WRITE_ONCE(presets[pin], PRESET_NONE);
    return direction == VEM_GPIO_INPUT ? gpiod_direction_input(desc) : makeOutput(desc, preset);
}
EXPORT_SYMBOL(VEM_gpioSetDirection);

int VEM_gpioGetPin(uint32_t gpio, const VEM_GpioRequest *request)
{
    const u32 pin = vemPinOf(gpio);
    int result;

    if (!request || !vemFindPin(pin))
        return -EINVAL;
    if (!vemAdmitClaim(VEM_KIND_PIN))
        return -EBUSY;
    result = gpio_request(pin, KBUILD_MODNAME);
    if (result)
        return result;
    result = VEM_gpioSetDirection(pin, request->direction);
    if (result) {
        gpio_free(pin);
        return result;
    }
    JOQ_resourceIncrement(&vemResources[VEM_KIND_PIN]);
    set_bit(pin, claimedPins);
    return 0;
}
EXPORT_SYMBOL(VEM_gpioGetPin);

int VEM_gpioPutPin(uint32_t gpio)
{
    const u32 pin = vemPinOf(gpio);

    if (!gpio_is_valid(pin) || !test_and_clear_bit(pin, claimedPins))
        return -EINVAL;
    WRITE_ONCE(presets[pin], PRESET_NONE);
    gpio_free(pin);
    return JOQ_resourceRelease(&vemResources[VEM_KIND_PIN]);
}
EXPORT_SYMBOL(VEM_gpioPutPin);

int VEM_gpioSetLevel(uint32_t gpio, uint32_t level)
{
    const u32 pin = vemPinOf(gpio);
    struct gpio_desc *desc = vemFindPin(pin);

    if (!desc)
        return -EINVAL;
    WRITE_ONCE(presets[pin], level ? PRESET_HIGH : PRESET_LOW);
    gpiod_set_raw_value(desc, level != 0);
    return 0;
}
EXPORT_SYMBOL(VEM_gpioSetLevel);

int VEM_gpioGetLevel(uint32_t gpio, uint32_t *level)
{
    struct gpio_desc *desc = vemFindPin(vemPinOf(gpio));
    int value;

    if (!desc || !level)
        return -EINVAL;
    value = gpiod_get_raw_value(desc);
    if (value < 0)
        return value;
    *level = value;
    return 0;
}
EXPORT_SYMBOL(VEM_gpioGetLevel);

int VEM_gpioSetAttribute(uint32_t gpio, const VEM_GpioAttribute *attribute)
{
    const u32 pin = vemPinOf(gpio);

    if (!vemFindPin(pin) || !attribute || attribute->drive == 0 || attribute->drive > MAX_DRIVE)
        return -EINVAL;
    return VEM_SOC_CALL(gpioSetDrive, pin, attribute->drive);
}
EXPORT_SYMBOL(VEM_gpioSetAttribute);

int VEM_gpioGetDataRegAndIndex(uint32_t gpio, uintptr_t *dataRegister, uint32_t *bit)
{
    const u32 pin = vemPinOf(gpio);

    if (!vemFindPin(pin) || !dataRegister || !bit)
        return -EINVAL;
    return VEM_SOC_CALL(gpioGetBank, pin, dataRegister, bit);
}
EXPORT_SYMBOL(VEM_gpioGetDataRegAndIndex);

int VEM_gpioUpdateDataReg(uintptr_t dataRegister, uint32_t setMask, uint32_t keepMask)
{
    return dataRegister ? VEM_SOC_CALL(gpioUpdateBank, dataRegister, setMask, keepMask) : -EINVAL;
}
EXPORT_SYMBOL(VEM_gpioUpdateDataReg);

/* A preset needs no claim, so no release ends it. It must not outlive the driver that set it and surprise the next. */
static int forgetPresets(struct notifier_block *block, unsigned long state, void *module)
{
    if (state != MODULE_STATE_GOING)
        return NOTIFY_DONE;
    for (int pin = 0; pin < ARCH_NR_GPIOS; pin++)
        WRITE_ONCE(presets[pin], PRESET_NONE);
    return NOTIFY_OK;
}

static struct notifier_block moduleWatcher = {.notifier_call = forgetPresets};

int vemGpioInit(void) { return register_module_notifier(&moduleWatcher); }

void vemGpioExit(void) { unregister_module_notifier(&moduleWatcher); }
