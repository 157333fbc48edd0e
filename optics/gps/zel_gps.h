// GPS power, as the module walk sees it.
#pragma once

namespace zel {

int ZEL_GpsInit();
int ZEL_GpsExit();

}  // namespace zel
