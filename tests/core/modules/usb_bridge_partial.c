/* Stands in for a USB serial bridge's driver that can only set a pin's direction. */
#include "tests/rig/kernel/rig.h"

int xr_usb_set_gpio_func(int gpio, int direction) { return RIG_RECORD(gpio, direction); }
EXPORT_SYMBOL_GPL(xr_usb_set_gpio_func);

MODULE_LICENSE("GPL");
