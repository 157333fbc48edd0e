// The supplies of the peripherals and the power-back pin, as the module walk sees them.
#pragma once

#include <zel/power.h>

namespace zel {

int ZEL_powerOnInit();
int ZEL_powerOnExit();

int ZEL_powerBackInit();
int ZEL_powerBackExit();

}  // namespace zel
