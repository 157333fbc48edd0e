/* The level calls of the USB serial bridge's stand-in. Its odd pins read high. */
#include "tests/rig/kernel/rig.h"

int xr_usb_set_gpio_level(int gpio, int level) { return RIG_RECORD(gpio, level); }
EXPORT_SYMBOL_GPL(xr_usb_set_gpio_level);

int xr_usb_get_gpio_level(int gpio, int *level)
{
    *level = gpio & 1;
    return RIG_RECORD(gpio);
}
EXPORT_SYMBOL_GPL(xr_usb_get_gpio_level);

MODULE_LICENSE("GPL");
