// The FPGA class, and the hooks by which it and the flash lamps find each other.
#pragma once

#include <zel/fpga.h>

#include <atomic>

#include "lib/types.h"

namespace zel {

// Set while the OMU line's FPGA fires the lamps: it arms the next flash.
inline constinit std::atomic<int (*)(u32 lampMask)> funcFlashCapture{nullptr};
// Set while the snapshot module has an SPI device of its own to the FPGA: it writes a register.
inline constinit std::atomic<int (*)(u32 address, u32 value)> SnapIo_flashCapture{nullptr};

int ZEL_fpgaInit();
int ZEL_fpgaExit();

}  // namespace zel
