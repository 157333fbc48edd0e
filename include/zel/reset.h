/* The reset button and the ways to restart the board. Their commands are in <zel/misc.h>. */
#ifndef ZEL_RESET_H
#define ZEL_RESET_H

#include <zel/types.h>

enum { ZEL_RESET_ONE_PIN, ZEL_RESET_TWO_PINS };

/* The record of ZEL_MODULE_RESET_STATE. The button is pressed while its pins are at their levels. */
typedef struct ZEL_RstStateCfg {
    uint16_t gpio;
    uint16_t level;
    uint16_t mode;
    uint16_t gpio2; /* of ZEL_RESET_TWO_PINS */
    uint16_t level2;
    uint8_t reserved[130];
} ZEL_RstStateCfg;
ASSERT_SIZE(ZEL_RstStateCfg, 140);

enum {
    ZEL_REBOOT_PIN = 0, /* a pulse on a pin that is held inactive from the load on */
    ZEL_REBOOT_WATCHDOG = 1,
    ZEL_REBOOT_IDLE_PIN = 2, /* these two: a pulse on a pin that is left alone until then */
    ZEL_REBOOT_IDLE_PIN_2 = 3,
    ZEL_REBOOT_THERMAL_POWER = 4, /* the power pin of a thermal camera core */
};

/* An entry of ZEL_MODULE_RESET_SYSTEM. There is no end mark: a reboot tries every entry in turn. */
typedef struct ZEL_RstSysCfg {
    uint16_t type;
    uint16_t gpio;
    uint16_t activeLevel;
    uint8_t reserved[130];
} ZEL_RstSysCfg;
ASSERT_SIZE(ZEL_RstSysCfg, 136);

#endif
