/* What product identification offers to other kernel modules. */
#include <linux/export.h>
#include <zel/hwid.h>
#include <zel/video.h>

EXPORT_SYMBOL(ZEL_hwidGetPdtName);
EXPORT_SYMBOL(ZEL_hwidGetPdtInfo);
EXPORT_SYMBOL(ZEL_hwidGetHwid);
EXPORT_SYMBOL(ZEL_hwidGetMasterSlave);
EXPORT_SYMBOL(ZEL_getChipInfo);
EXPORT_SYMBOL(ZEL_hwidSetSensorId);

EXPORT_SYMBOL_GPL(ZEL_vinGetVinCapsCfg);
EXPORT_SYMBOL_GPL(ZEL_vinGetVinCapsExCfg);
EXPORT_SYMBOL(ZEL_hwidForceDwdr);
