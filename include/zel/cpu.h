/* /dev/zelCpu: the SoC's silicon revision and identification. */
#ifndef ZEL_CPU_H
#define ZEL_CPU_H

#include <zel/types.h>

#define ZEL_CPU_GET_REVISION ZEL_IOCTL('C', 0) /* CpuRevision, out */
#define ZEL_CPU_GET_ID ZEL_IOCTL('C', 1)       /* CpuId, out */

typedef struct {
    char text[12]; /* "PG1.0" to "PG3.0" */
} CpuRevision;
ASSERT_SIZE(CpuRevision, 12);

typedef struct {
    uint8_t bytes[256];
} CpuId;
ASSERT_SIZE(CpuId, 256);

#endif
