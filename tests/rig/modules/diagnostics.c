/* Stands in for the diagnostics service, which collects fault codes. */
#include "tests/rig/kernel/rig.h"

int TIB_DrvWriteSimp(u32 code, u32 first, u32 second) { return RIG_RECORD(code, first, second); }
EXPORT_SYMBOL_GPL(TIB_DrvWriteSimp);

int TIB_DrvRemoveSimp(u32 code) { return RIG_RECORD(code); }
EXPORT_SYMBOL_GPL(TIB_DrvRemoveSimp);

MODULE_LICENSE("GPL");
