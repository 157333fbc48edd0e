/* The reserved memory region "memlimit", as the device tree describes it. */
#ifndef ZEL_RESERVED_MEMORY_H
#define ZEL_RESERVED_MEMORY_H

#include <platform_types.h>

C_DECLS_BEGIN

/* Where this file exists, it names the region in the device tree's place. */
#define ZEL_MEMLIMIT_FILE "/proc/BootInfo/memlimit"

typedef struct {
    uint32_t base; /* physical */
    uint32_t size;
} ZelMemoryRegion;

typedef enum {
    ZEL_MEMLIMIT_FOUND,
    ZEL_MEMLIMIT_NO_PARENT, /* there is no "/reserved-memory" */
    ZEL_MEMLIMIT_NO_NODE,   /* it has no child "memlimit" */
    ZEL_MEMLIMIT_NO_REG,    /* the child's "reg" is missing or too short */
    ZEL_MEMLIMIT_BAD_CELLS, /* "#address-cells" is neither 1 nor 2 */
} ZelMemlimitResult;

/* Gives the low 32 bits of base and size; either may be 0. Logs nothing, since each caller has its own words. */
ZelMemlimitResult ZEL_findMemlimitNode(ZelMemoryRegion *region);

C_DECLS_END

#endif
