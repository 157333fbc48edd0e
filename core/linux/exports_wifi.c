/* What Wi-Fi offers to other kernel modules. */
#include <linux/export.h>
#include <zel/wifi.h>

EXPORT_SYMBOL(ZEL_wifiGetCfg);
EXPORT_SYMBOL(ZEL_wifiResetState);
