// The flash's proc file.
#pragma once

#include "board/flash/zel_spiFlash.h"

namespace zel {

// For a flash that has a chip. The driver runs well without the file.
void addFlashProcFile(Flash &flash);
void removeFlashProcFile();

}  // namespace zel
