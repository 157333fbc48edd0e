// Extended LEDs, as the module walk sees them.
#pragma once

namespace zel {

int ZEL_ledExInit();
int ZEL_ledExExit();

}  // namespace zel
