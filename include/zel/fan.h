/* The fans. Applications reach them through ZEL_MISC_GET_FAN and ZEL_MISC_SET_FAN. */
#ifndef ZEL_FAN_H
#define ZEL_FAN_H

#include <zel/types.h>

#define ZEL_FAN_MAX_FANS 4
#define ZEL_FAN_END 4 /* the port id that ends the list */

typedef struct {
    uint32_t portId;
    uint16_t gpio;
    uint16_t level; /* of state 0 */
    uint32_t reserved[4];
} FanEntry;
ASSERT_SIZE(FanEntry, 24);

/* The record of ZEL_MODULE_FAN. */
typedef struct {
    FanEntry fans[ZEL_FAN_MAX_FANS];
    uint32_t reserved[32];
} ZEL_FanCfg;
ASSERT_SIZE(ZEL_FanCfg, 224);

#endif
