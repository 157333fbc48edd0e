// The power amplifier, as the module walk sees it.
#pragma once

#include <zel/amplifier.h>

namespace zel {

int ZEL_paInit();
int ZEL_paDeinit();

}  // namespace zel
