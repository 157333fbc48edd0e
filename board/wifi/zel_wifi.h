// Wi-Fi, as the module walk sees it.
#pragma once

#include <zel/wifi.h>

namespace zel {

int ZEL_wifiInit();
int ZEL_wifiExit();

}  // namespace zel
