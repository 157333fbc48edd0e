/* /dev/zelRainSensor */
#ifndef ZEL_RAIN_SENSOR_H
#define ZEL_RAIN_SENSOR_H

#include <zel/types.h>

#define ZEL_RAIN_SENSOR_READ ZEL_IOCTL('R', 0) /* RainSensorData, out */

typedef struct {
    uint32_t reading; /* 0 to 65535 */
    uint32_t reserved[3];
} RainSensorData;
ASSERT_SIZE(RainSensorData, 16);

/* The record of ZEL_MODULE_RAIN_SENSOR. */
typedef struct {
    uint32_t bus;
    uint32_t address;
    uint32_t reserved[32];
} ZEL_RainSensorCfg;
ASSERT_SIZE(ZEL_RainSensorCfg, 136);

#endif
