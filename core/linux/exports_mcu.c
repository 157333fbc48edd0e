/* What the microcontroller class offers to other kernel modules, if they are under the GPL. */
#include <linux/export.h>
#include <zel/mcu.h>

EXPORT_SYMBOL_GPL(MCU_readTemp);
EXPORT_SYMBOL_GPL(MCU_wdtStart);
EXPORT_SYMBOL_GPL(MCU_wdtStop);
EXPORT_SYMBOL_GPL(MCU_wdtFeed);
EXPORT_SYMBOL_GPL(MCU_wdtGetRemainTime);
EXPORT_SYMBOL_GPL(MCU_getSdPortStatus);
EXPORT_SYMBOL_GPL(MCU_getAdcVavlue);
EXPORT_SYMBOL_GPL(MCU_shutdown);
EXPORT_SYMBOL_GPL(MCU_powerCtrl);
EXPORT_SYMBOL_GPL(MCU_openDoor);
EXPORT_SYMBOL_GPL(MCU_extPower);
EXPORT_SYMBOL_GPL(MCU_getAlarm);
EXPORT_SYMBOL_GPL(MCU_setAlarm);
EXPORT_SYMBOL_GPL(MCU_setAlarmPirThr);
EXPORT_SYMBOL_GPL(MCU_getKey);
EXPORT_SYMBOL_GPL(MCU_readCard);
EXPORT_SYMBOL_GPL(MCU_ledSet);
EXPORT_SYMBOL_GPL(ZEL_MCUSetBL);
EXPORT_SYMBOL_GPL(MCU_FingerWrite);
EXPORT_SYMBOL_GPL(MCU_FingerRead);
EXPORT_SYMBOL_GPL(MCU_LcdWrite);
EXPORT_SYMBOL_GPL(TW8836_setled);
EXPORT_SYMBOL_GPL(ZEL_tw8836Setled);
