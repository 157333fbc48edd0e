/* What the alarms offer to other kernel modules. */
#include <linux/export.h>
#include <zel/alarm.h>

EXPORT_SYMBOL(ALARM_extendGetState);
EXPORT_SYMBOL(ALARM_extendSetPirThr);
