/* /dev/zelPcm: the power budget that the IR lamps share with a board's other heavy loads. */
#ifndef ZEL_PCM_H
#define ZEL_PCM_H

#include <zel/types.h>

/* Each takes a PcmParam. */
#define ZEL_PCM_REGISTER ZEL_IOCTL('P', 0)
#define ZEL_PCM_ALLOC ZEL_IOCTL('P', 1) /* must fit beside the client's present share, which it replaces */
#define ZEL_PCM_FREE ZEL_IOCTL('P', 2)
#define ZEL_PCM_REALLOC ZEL_IOCTL('P', 3) /* must fit in place of the client's present share */

#define ZEL_PCM_CLIENTS 3
#define ZEL_PCM_CLIENT_SMART_IR 2

typedef struct {
    uint32_t pcmModId; /* the client */
    uint32_t power;
} PcmParam;
ASSERT_SIZE(PcmParam, 8);

/* The record of ZEL_MODULE_PCM. */
typedef struct {
    uint32_t totalPower;
    uint32_t reserved0[6];
    uint32_t smartIrClient; /* the lamps take part when it is ZEL_PCM_CLIENT_SMART_IR */
    uint32_t reserved1[52];
} ZEL_PcmCfg;
ASSERT_SIZE(ZEL_PcmCfg, 240);
ASSERT_OFFSET(ZEL_PcmCfg, smartIrClient, 28);

#endif
