/* The configuration of door locks. Their command and DoorParam are in <zel/misc.h>. */
#ifndef ZEL_DOOR_H
#define ZEL_DOOR_H

#include <zel/misc.h>

enum {
    ZEL_DOOR_GPIO,
    ZEL_DOOR_MCU,
    ZEL_DOOR_TYPE_COUNT,
    ZEL_DOOR_END = ZEL_DOOR_TYPE_COUNT, /* and every number above it */
};

/* An entry of ZEL_MODULE_DOOR. */
typedef struct ZEL_DoorCfg {
    uint32_t door; /* its number in requests; at most 15 for ZEL_DOOR_MCU */
    uint32_t type;
    uint32_t gpio; /* these two: of ZEL_DOOR_GPIO */
    uint32_t openLevel;
    uint8_t reserved[248];
} ZEL_DoorCfg;
ASSERT_SIZE(ZEL_DoorCfg, 264);

#endif
