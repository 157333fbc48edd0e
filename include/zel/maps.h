/* /dev/zelChnMap and /dev/zelCommMap: two tables of the configuration, published as they are stored. */
#ifndef ZEL_MAPS_H
#define ZEL_MAPS_H

#include <zel/types.h>

#define ZEL_CHN_MAP_GET_COUNT ZEL_IOCTL('C', 0)    /* uint32_t, out */
#define ZEL_CHN_MAP_GET_ENTRIES ZEL_IOCTL('C', 1)  /* ZEL_ChnMapCfg[count], out */
#define ZEL_COMM_MAP_GET_COUNT ZEL_IOCTL('W', 0)   /* uint32_t, out */
#define ZEL_COMM_MAP_GET_ENTRIES ZEL_IOCTL('W', 1) /* ZEL_CommMapCfg[count], out */

/* An entry of ZEL_MODULE_CHN_MAP: the hardware behind a video channel. Its other bytes are for applications. */
typedef struct ZEL_ChnMapCfg {
    uint8_t other0[2];
    uint8_t chipValue;
    uint8_t other1;
    uint8_t productLine;
    uint8_t other2[11];
} ZEL_ChnMapCfg;
ASSERT_SIZE(ZEL_ChnMapCfg, 16);

/* An entry of ZEL_MODULE_COMM_MAP. */
typedef struct ZEL_CommMapCfg {
    uint8_t bytes[16];
} ZEL_CommMapCfg;
ASSERT_SIZE(ZEL_CommMapCfg, 16);

#endif
