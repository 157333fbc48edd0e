/* Stands in for a flash driver that has its own partition table. */
#include "tests/rig/kernel/rig.h"

u32 sys_mtd_part[1796 / sizeof(u32)];
EXPORT_SYMBOL_GPL(sys_mtd_part);

MODULE_LICENSE("GPL");
