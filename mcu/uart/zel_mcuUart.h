// The generic microcontroller on a serial line, as the module walk sees it.
#pragma once

namespace zel {

int ZEL_mcuUartInit();
int ZEL_mcuUartExit();

}  // namespace zel
