/* The kind of pan-tilt-zoom head that a board has. Applications ask /dev/zelMisc for it. */
#ifndef ZEL_PTZ_H
#define ZEL_PTZ_H

#include <zel/types.h>

/* The record of ZEL_MODULE_PTZ_TYPE. */
typedef struct {
    uint32_t type;
    uint32_t reserved[4];
} ZEL_PtzTypeCfg;
ASSERT_SIZE(ZEL_PtzTypeCfg, 20);

#endif
