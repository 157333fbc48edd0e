// The SPI microcontroller of the RZ line. ZEL_mcuSpiInit and ZEL_mcuSpiExit hand over to it.
#pragma once

namespace zel {

int ZEL_mcuSpiRzInit();
int ZEL_mcuSpiRzExit();

}  // namespace zel
