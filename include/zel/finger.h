/* /dev/zelFinger: the fingerprint module behind the access-control microcontroller. */
#ifndef ZEL_FINGER_H
#define ZEL_FINGER_H

#include <zel/mcu.h>

#define ZEL_FINGER_COMMAND(number) ZEL_IOCTL_SIZED('R', number, 0x0E47u)

/* A request names the microcontroller by type and index. The number of bytes moved is the ioctl's result. */
#define ZEL_FINGER_GET_CFG ZEL_FINGER_COMMAND(0)     /* ZEL_FingerCfg, out: all before powerGpio, then zeros */
#define ZEL_FINGER_WRITE ZEL_FINGER_COMMAND(1)       /* McuIoctlRequest */
#define ZEL_FINGER_READ ZEL_FINGER_COMMAND(2)        /* McuIoctlRequest; -1 when no message waits */
#define ZEL_FINGER_POWER_CYCLE ZEL_FINGER_COMMAND(3) /* no argument */

#define ZEL_FINGER_MAX_WRITE 252u
#define ZEL_FINGER_INTERFACE_MCU 2u /* with any other, the application reaches the module by itself */

/* The record of ZEL_MODULE_FINGER. */
typedef struct {
    uint32_t applicationWord0; /* these two are only handed out */
    uint32_t interface;
    uint32_t applicationWord1;
    uint32_t powerGpio; /* active high; may be VEM_GPIO_NONE */
    uint32_t reserved[6];
} ZEL_FingerCfg;
ASSERT_SIZE(ZEL_FingerCfg, 40);

#endif
