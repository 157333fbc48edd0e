// The rain sensor, as the module walk sees it.
#pragma once

namespace zel {

int ZEL_rainSensorInit();
int ZEL_rainSensorExit();

}  // namespace zel
