/* How the USB ports are powered at the load. */
#ifndef ZEL_USB_POWER_H
#define ZEL_USB_POWER_H

#include <zel/types.h>

enum { ZEL_USB_POWER_PIN, ZEL_USB_POWER_DAC, ZEL_USB_POWER_PIN_LIST, ZEL_USB_POWER_SEQUENCE };

#define ZEL_USB_POWER_MAX_PINS 6u /* 0xFFFF ends a shorter list */
#define ZEL_USB_POWER_MAX_PORTS 8u
#define ZEL_USB_POWER_CHANNEL_END 0xFFu
#define ZEL_USB_POWER_KEEP_LEVEL 2u

/* A step of a sequence: a level, and a drive capability of 1 to 15, or 0 to leave that alone. */
#define ZEL_USB_POWER_CONTROL(level, drive) ((drive) << 4 | (level))

/* The record of ZEL_MODULE_USBDEV. */
typedef struct ZEL_UsbDevCfg {
    uint16_t gpio;  /* the one pin, or the first of a sequence */
    uint16_t level; /* in a sequence, a ZEL_USB_POWER_CONTROL */
    uint16_t reserved0[2];
    union {
        struct {
            uint16_t chip;
            uint8_t channels[ZEL_USB_POWER_MAX_PORTS];
        } dac;
        struct {
            uint16_t gpios[ZEL_USB_POWER_MAX_PINS];
            uint16_t levels[ZEL_USB_POWER_MAX_PINS];
        } list;
        struct {
            uint16_t gpios[ZEL_USB_POWER_MAX_PINS];
            uint8_t controls[ZEL_USB_POWER_MAX_PINS];
            uint8_t delays[ZEL_USB_POWER_MAX_PINS]; /* in 10 ms, after a step that drives a level */
        } sequence;
    } by;
    uint16_t mode;
    uint16_t reserved1;
} ZEL_UsbDevCfg;
ASSERT_SIZE(ZEL_UsbDevCfg, 36);
ASSERT_OFFSET(ZEL_UsbDevCfg, mode, 32);

#endif
