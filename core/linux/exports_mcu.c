/* What the microcontroller class offers to other kernel modules. */
#include <linux/export.h>
#include <zel/mcu.h>

EXPORT_SYMBOL(MCU_readTemp);
EXPORT_SYMBOL(MCU_wdtStart);
EXPORT_SYMBOL(MCU_wdtStop);
EXPORT_SYMBOL(MCU_wdtFeed);
EXPORT_SYMBOL(MCU_wdtGetRemainTime);
EXPORT_SYMBOL(MCU_getSdPortStatus);
EXPORT_SYMBOL(MCU_getAdcVavlue);
EXPORT_SYMBOL(MCU_shutdown);
EXPORT_SYMBOL(MCU_powerCtrl);
EXPORT_SYMBOL(MCU_openDoor);
EXPORT_SYMBOL(MCU_extPower);
EXPORT_SYMBOL(MCU_getAlarm);
EXPORT_SYMBOL(MCU_setAlarm);
EXPORT_SYMBOL(MCU_setAlarmPirThr);
EXPORT_SYMBOL(MCU_getKey);
EXPORT_SYMBOL(MCU_readCard);
EXPORT_SYMBOL(MCU_ledSet);
EXPORT_SYMBOL(ZEL_MCUSetBL);
EXPORT_SYMBOL(MCU_FingerWrite);
EXPORT_SYMBOL(MCU_FingerRead);
EXPORT_SYMBOL(MCU_LcdWrite);
