// The microcontrollers on I2C, as the module walk sees them, and the operations of each subtype.
#pragma once

#include "mcu/class/mcu_link.h"

namespace zel {

int ZEL_mcuI2cInit();
int ZEL_mcuI2cExit();

// Each fills an empty table. Its close runs at the unload, once, whether or not its open succeeded.
void MCUI2C_GenericOptSet(McuOps &ops);
void MCUI2C_TW88xxOptSet(McuOps &ops);  // also offers the LCD to the misc device
void MCUI2C_MultAlarmOptSet(McuOps &ops);

// Whether the alarm extensions are between the start and the end of an upgrade.
[[nodiscard]] bool MCUI2C_MultAlarmGetUpgradeFlag();

}  // namespace zel
