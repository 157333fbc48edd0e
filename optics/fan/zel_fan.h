// The fans, as the module walk sees them.
#pragma once

namespace zel {

int ZEL_fanInit();
int ZEL_fanExit();

}  // namespace zel
