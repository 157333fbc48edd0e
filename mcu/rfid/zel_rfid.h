// The RFID reader module on SPI, as the module walk sees it.
#pragma once

namespace zel {

int ZEL_rfidSpiInit();
int ZEL_rfidSpiExit();

}  // namespace zel
