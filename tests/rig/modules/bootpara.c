/* Stands in for the module that exports the boot parameters. Board::provideBootpara() fills the record. */
#include "tests/rig/kernel/rig.h"

u8 bootpara[388] __aligned(4);
EXPORT_SYMBOL_GPL(bootpara);

MODULE_LICENSE("GPL");
