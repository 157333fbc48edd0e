/* The block of lines that describes one USB device. Kernel C only. */
#ifndef ZEL_USB_TEXT_H
#define ZEL_USB_TEXT_H

#include <linux/usb.h>

#define ZEL_USB_TEXT_SIZE 8192u

/* Where a device hangs in its bus's tree. All 0 for the root hub. */
struct usb_place {
    int level;
    int port;    /* of its hub, from 0 */
    int ordinal; /* among the devices on that hub, from 1 */
};

/* Writes less than ZEL_USB_TEXT_SIZE bytes and returns their number. The caller holds the device's lock. */
size_t ZEL_describeUsbDevice(char *buffer, const struct usb_device *device, struct usb_place place);

#endif
