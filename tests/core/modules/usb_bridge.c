/* Stands in for the driver of a USB serial bridge. Its level calls are apart, so that a test can go without them. */
#include "tests/rig/kernel/rig.h"

int xr_usb_set_gpio_func(int gpio, int direction) { return RIG_RECORD(gpio, direction); }
EXPORT_SYMBOL_GPL(xr_usb_set_gpio_func);

MODULE_LICENSE("GPL");
