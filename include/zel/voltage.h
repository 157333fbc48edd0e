/* /dev/zelVol: the board's supply voltage, in the units of the converter that measures it. */
#ifndef ZEL_VOLTAGE_H
#define ZEL_VOLTAGE_H

#include <zel/types.h>

#define ZEL_VOL_GET_VALUE ZEL_IOCTL('R', 0) /* VolReading, out: 0 when it cannot be measured */
#define ZEL_VOL_GET_STATE ZEL_IOCTL('R', 1) /* VolReading, out */
#define ZEL_VOL_GET_CFG ZEL_IOCTL('R', 2)   /* ZEL_VolCfg, out */

enum { ZEL_VOL_NORMAL, ZEL_VOL_HIGH, ZEL_VOL_LOW };
enum { ZEL_VOL_FROM_SOC, ZEL_VOL_FROM_MCU };

#define ZEL_VOL_LAST_ADC 11u

typedef struct VolReading {
    uint32_t value;
    uint32_t reserved[3];
} VolReading;
ASSERT_SIZE(VolReading, 16);

/* The record of ZEL_MODULE_VOL. A value that equals a threshold is normal. */
typedef struct ZEL_VolCfg {
    uint32_t adcId;
    uint32_t adcSettings[4]; /* the driver sets them, whatever the record says */
    uint32_t lowThreshold;
    uint32_t highThreshold;
    uint32_t source;
    uint32_t reserved[32];
} ZEL_VolCfg;
ASSERT_SIZE(ZEL_VolCfg, 160);

#endif
