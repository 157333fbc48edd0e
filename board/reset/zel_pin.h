// The reset button's pins.
#pragma once

#include <zel/reset.h>

namespace zel {

int ZEL_pinInit();
int ZEL_pinExit();

}  // namespace zel
