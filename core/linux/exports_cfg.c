/* What the configuration store and the platform module offer to other kernel modules. */
#include <linux/module.h>

#include <zel/cfg.h>
#include <zel/platform.h>

EXPORT_SYMBOL(ZEL_cfgGet);
EXPORT_SYMBOL(ZEL_cfgGetSize);
EXPORT_SYMBOL(ZEL_MotorCheckVersion);
EXPORT_SYMBOL(ZEL_xrUsbGetCbParams);
