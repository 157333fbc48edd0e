/* /dev/zelMem: data-cache maintenance for buffers that a process shares with hardware. */
#ifndef ZEL_CMEM_H
#define ZEL_CMEM_H

#include <zel/types.h>

/* Each takes a CmemCacheParam. */
#define ZEL_CMEM_INVALIDATE ZEL_IOCTL('C', 1) /* the range must be writable */
#define ZEL_CMEM_WRITE_BACK ZEL_IOCTL('C', 2)
#define ZEL_CMEM_WRITE_BACK_INVALIDATE ZEL_IOCTL('C', 3)

typedef struct {
    ZelUserAddress address;
    uint32_t length;
    uint32_t reserved[2];
} CmemCacheParam;
ASSERT_SIZE(CmemCacheParam, 16);

#endif
