/* /dev/zelWdt: the board's watchdogs. */
#ifndef ZEL_WDT_H
#define ZEL_WDT_H

#include <zel/types.h>

#define ZEL_WDT_FEED ZEL_IOCTL_SIZED('W', 0, 16)  /* WdtStartParam, in; its content does not matter */
#define ZEL_WDT_GET_REMAINING 0x80105701u         /* WdtStartParam, out */
#define ZEL_WDT_START ZEL_IOCTL_SIZED('W', 2, 16) /* WdtStartParam, in */
#define ZEL_WDT_STOP ZEL_IOCTL_SIZED('W', 3, 16)

/* The bit of the log module's crash flag that says that the watchdog was about to expire. */
#define ZEL_CRASH_FLAG_WATCHDOG 2u

typedef struct WdtStartParam {
    uint32_t ms; /* the period, or the time that is left */
    uint32_t reserved[3];
} WdtStartParam;
ASSERT_SIZE(WdtStartParam, 16);

enum {
    ZEL_WDT_SOC,
    ZEL_WDT_GPIO, /* an external chip that runs by itself and is fed by a pulse */
    ZEL_WDT_MCU,  /* has no driver */
    ZEL_WDT_TYPE_COUNT,
};

/* The record of ZEL_MODULE_WDT. */
typedef struct ZEL_WdtCfg {
    uint32_t typeMask; /* bit n for type n */
    uint32_t feedGpio; /* of ZEL_WDT_GPIO */
    uint32_t reserved[41];
} ZEL_WdtCfg;
ASSERT_SIZE(ZEL_WdtCfg, 172);

#endif
