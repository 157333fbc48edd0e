/* The power and reset pins of the board's GPS receivers. Applications reach them through /dev/zelMisc. */
#ifndef ZEL_GPS_H
#define ZEL_GPS_H

#include <zel/types.h>

#define ZEL_GPS_MAX_RECEIVERS 4

/* Any other mode counts as the first. */
enum { ZEL_GPS_ALWAYS_POWERED, ZEL_GPS_POWERED_BY_KEYBOARD_FLAG };

/* One pin may serve as both. An entry with neither ends the list. */
typedef struct {
    uint16_t powerGpio;
    uint16_t powerOnLevel;
    uint16_t resetGpio;
    uint16_t runningLevel; /* of the reset pin */
    uint16_t powerMode;
    uint16_t reserved[7];
} ZEL_GpsReceiverCfg;
ASSERT_SIZE(ZEL_GpsReceiverCfg, 24);

/* The record of ZEL_MODULE_GPS. */
typedef struct {
    ZEL_GpsReceiverCfg receivers[ZEL_GPS_MAX_RECEIVERS];
    uint32_t reserved[16];
} ZEL_GpsCfg;
ASSERT_SIZE(ZEL_GpsCfg, 160);

#endif
