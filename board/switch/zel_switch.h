// The Ethernet switch module, as the module walk sees it.
#pragma once

namespace zel {

int ZEL_SWInit();
int ZEL_SWExit();

}  // namespace zel
