// The fingerprint module, as the module walk sees it.
#pragma once

namespace zel {

int ZEL_fingerInit();
int ZEL_fingerDeinit();

}  // namespace zel
