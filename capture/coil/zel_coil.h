// The trigger inputs of a traffic camera's vehicle detectors.
#pragma once

#include <zel/coil.h>

namespace zel {

int ZEL_coilInit();
int ZEL_coilExit();

}  // namespace zel
