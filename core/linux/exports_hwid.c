/* What product identification offers to other kernel modules. */
#include <linux/export.h>
#include <zel/hwid.h>

EXPORT_SYMBOL(ZEL_hwidGetPdtName);
EXPORT_SYMBOL(ZEL_hwidGetPdtInfo);
EXPORT_SYMBOL(ZEL_hwidGetHwid);
EXPORT_SYMBOL(ZEL_hwidGetMasterSlave);
EXPORT_SYMBOL(ZEL_getChipInfo);
EXPORT_SYMBOL(ZEL_hwidSetSensorId);
