/* The power of the cellular modems. Their commands are in <zel/misc.h>. */
#ifndef ZEL_MODEM_H
#define ZEL_MODEM_H

#include <zel/types.h>

#define ZEL_MODEM_ENTRIES 5u
#define ZEL_MODEM_MAX_STARTED 4u /* the last entry is only switched on request */
#define ZEL_MODEM_MAX_SUPERVISED 3u

/* An entry with neither pin ends the list. */
typedef struct ZEL_3gModemCfg {
    uint16_t powerGpioCfg;
    uint16_t powerLevel; /* that powers it */
    uint16_t resetGpio;
    uint16_t resetLevel; /* that lets it run */
    uint16_t onExpander; /* not 0: powerGpioCfg is a pin of the UART bridge, 0 to 7 */
    uint16_t reserved[7];
} ZEL_3gModemCfg;
ASSERT_SIZE(ZEL_3gModemCfg, 24);

/* The record of ZEL_MODULE_MODEM. */
typedef struct ZEL_3gCfg {
    ZEL_3gModemCfg modems[ZEL_MODEM_ENTRIES];
    uint8_t voltageControl; /* 1: the modems stay off while the supply is low */
    uint8_t supervisedCount;
    uint8_t reserved[38];
} ZEL_3gCfg;
ASSERT_SIZE(ZEL_3gCfg, 160);

#endif
