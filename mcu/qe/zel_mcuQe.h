// The two links to the access-control microcontroller, as the module walk sees them.
#pragma once

namespace zel {

int ZEL_mcuSpiInit();  // on every product line; the RZ line has another microcontroller there
int ZEL_mcuSpiExit();

int ZEL_mcuUartInitQE();
int ZEL_mcuUartExitQE();

}  // namespace zel
