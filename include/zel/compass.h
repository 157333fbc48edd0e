/* /dev/zelCompass: the board's magnetometers. */
#ifndef ZEL_COMPASS_H
#define ZEL_COMPASS_H

#include <zel/types.h>

#define ZEL_COMPASS_READ ZEL_IOCTL('C', 0) /* CompassData, in and out */

#define ZEL_COMPASS_MAX_PORTS 4
#define ZEL_COMPASS_END ZEL_COMPASS_MAX_PORTS /* a port id that ends the list */

enum { ZEL_COMPASS_AK09915C = 0, ZEL_COMPASS_IST8308 = 2, ZEL_COMPASS_ID_COUNT };

typedef struct {
    uint32_t portId;
    int16_t x; /* in the chip's counts */
    int16_t y;
    int16_t z;
    uint8_t reserved[6];
} CompassData;
ASSERT_SIZE(CompassData, 16);

/* An entry of the record of ZEL_MODULE_COMPASS. The list ends at the first whose port id is not its position. */
typedef struct {
    uint32_t portId;
    uint32_t compassId;
    uint32_t bus;
    uint32_t address;
    uint32_t mode; /* of measuring, as the chip's control register 2 takes it */
    uint32_t reserved0;
    uint32_t rstGpio;
    uint32_t reserved1[60];
} ZEL_CompassCfg;
ASSERT_SIZE(ZEL_CompassCfg, 268);
ASSERT_OFFSET(ZEL_CompassCfg, rstGpio, 24);

#endif
