// The SD card, as the module walk sees it.
#pragma once

#include <zel/sd_card.h>

namespace zel {

int ZEL_sdCardInit();
int ZEL_sdCardExit();

}  // namespace zel
