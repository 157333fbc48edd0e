/* The SD card's pins. The driver only passes them on to applications, through <zel/misc.h>. */
#ifndef ZEL_SD_CARD_H
#define ZEL_SD_CARD_H

#include <zel/types.h>

/* The record of ZEL_MODULE_SD. */
typedef struct ZEL_SdCardCfg {
    uint16_t powerGpioCfg;
    uint16_t irqGpioCfg;
    uint16_t reserved[8];
} ZEL_SdCardCfg;
ASSERT_SIZE(ZEL_SdCardCfg, 20);

#endif
