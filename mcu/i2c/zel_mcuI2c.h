// The microcontrollers on I2C, as the module walk sees them, and the operations of each subtype.
#pragma once

#include "mcu/class/mcu_link.h"

namespace zel {

int ZEL_mcuI2cInit();
int ZEL_mcuI2cExit();

// Each fills an empty table. Its close runs at the unload, once, whether or not its open succeeded.
void MCUI2C_GenericOptSet(McuOps &ops);

}  // namespace zel
