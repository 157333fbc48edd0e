/* Stands in for the driver of a USB serial bridge. Its odd pins read high. */
#include "tests/rig/kernel/rig.h"

int xr_usb_set_gpio_func(int gpio, int direction) { return RIG_RECORD(gpio, direction); }
EXPORT_SYMBOL_GPL(xr_usb_set_gpio_func);

int xr_usb_set_gpio_level(int gpio, int level) { return RIG_RECORD(gpio, level); }
EXPORT_SYMBOL_GPL(xr_usb_set_gpio_level);

int xr_usb_get_gpio_level(int gpio, int *level)
{
    *level = gpio & 1;
    return RIG_RECORD(gpio);
}
EXPORT_SYMBOL_GPL(xr_usb_get_gpio_level);

MODULE_LICENSE("GPL");
