// The PTZ type hook, as the module walk sees it.
#pragma once

namespace zel {

int ZEL_ptzInit();
int ZEL_ptzExit();

}  // namespace zel
