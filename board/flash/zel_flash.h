// The flash device, as the module walk sees it.
#pragma once

namespace zel {

int ZEL_FlashInit();
int ZEL_FlashExit();

}  // namespace zel
