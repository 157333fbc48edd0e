/* What the temperature class offers to other kernel modules. */
#include <linux/export.h>
#include <zel/temp.h>

EXPORT_SYMBOL(TEMP_readTemperature);
