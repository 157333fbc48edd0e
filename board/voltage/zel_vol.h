// The supply voltage, as the module walk sees it.
#pragma once

#include <zel/voltage.h>

namespace zel {

int ZEL_volInit();
int ZEL_volDeinit();

}  // namespace zel
