/* A bus in the USB core's registry whose only device has descriptors that no gadget of the kernel would send. */
#include <linux/slab.h>
#include <linux/usb.h>
#include <linux/usb/hcd.h>

#include "tests/rig/kernel/rig.h"

#define BUS_NUMBER 40

static int speed = USB_SPEED_HIGH;
module_param(speed, int, 0);
static int settings = 1;
module_param(settings, int, 0);

#define ENDPOINT(address, attributes, size, interval)                                                                  \
    {                                                                                                                  \
        .desc = {                                                                                                      \
            .bEndpointAddress = address,                                                                               \
            .bmAttributes = attributes,                                                                                \
            .wMaxPacketSize = size,                                                                                    \
            .bInterval = interval                                                                                      \
        }                                                                                                              \
    }

static struct usb_host_endpoint endpoints[] = {
    ENDPOINT(0x81, 0, 64, 2),  ENDPOINT(0x82, 5, 0x1400, 0), ENDPOINT(0x03, 1, 8, 255),
    ENDPOINT(0x84, 2, 512, 3), ENDPOINT(0x05, 2, 512, 3),    ENDPOINT(0x86, 3, 16, 5),
};

static struct usb_interface_assoc_descriptor association = {.bInterfaceCount = 1, .bFunctionClass = 0x0E};
static struct usb_host_config config = {
    .desc = {.bNumInterfaces = 1, .bConfigurationValue = 1, .bmAttributes = 0x80, .bMaxPower = 50},
    .intf_assoc = {&association},
};
static struct usb_hcd controller;
static struct usb_device device = {
    .devnum = 1,
    .bus = &controller.self,
    .descriptor = {.bcdUSB = 0x0210, .bDeviceClass = 0x42, .bNumConfigurations = 1},
    .config = &config,
};

static int __init usb_oddity_init(void)
{
    struct usb_interface_cache *cache = kzalloc(sizeof(*cache) + settings * sizeof(cache->altsetting[0]), GFP_KERNEL);

    if (!cache)
        return -ENOMEM;
    cache->num_altsetting = settings;
    for (int i = 0; i < settings; i++) {
        cache->altsetting[i].desc.bAlternateSetting = i;
        cache->altsetting[i].desc.bNumEndpoints = ARRAY_SIZE(endpoints);
        cache->altsetting[i].endpoint = endpoints;
    }
    config.intf_cache[0] = cache;
    device.speed = speed;
    mutex_init(&device.dev.mutex);
    controller.self.busnum = BUS_NUMBER;
    controller.self.root_hub = &device;
    controller.self.bandwidth_allocated = 100;
    controller.rh_registered = 1;

    mutex_lock(&usb_bus_idr_lock);
    WARN_ON(idr_alloc(&usb_bus_idr, &controller.self, BUS_NUMBER, BUS_NUMBER + 1, GFP_KERNEL) != BUS_NUMBER);
    mutex_unlock(&usb_bus_idr_lock);
    return 0;
}
module_init(usb_oddity_init);

static void __exit usb_oddity_exit(void)
{
    mutex_lock(&usb_bus_idr_lock);
    idr_remove(&usb_bus_idr, BUS_NUMBER);
    mutex_unlock(&usb_bus_idr_lock);
    kfree(config.intf_cache[0]);
}
module_exit(usb_oddity_exit);

MODULE_LICENSE("GPL");
