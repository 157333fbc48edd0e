/* What the FPGA, the coil triggers and the flash lamps offer to other kernel modules. */
#include <linux/export.h>
#include <zel/coil.h>
#include <zel/fpga.h>
#include <zel/lamp.h>

EXPORT_SYMBOL(ZEL_getFpgaCfg);
EXPORT_SYMBOL_GPL(ZEL_getCoilCfg);
EXPORT_SYMBOL_GPL(ZEL_getLampCfg);
EXPORT_SYMBOL_GPL(ZEL_getFlashLampCfg);
EXPORT_SYMBOL_GPL(ZEL_getSnapIoCfg);
EXPORT_SYMBOL_GPL(ZEL_getMultiSnapIoCfg);
