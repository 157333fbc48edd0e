// The crypto chip and the interface language, as the module walk sees them.
#pragma once

#include <zel/crypt.h>

namespace zel {

int ZEL_cryptInit();
int ZEL_cryptExit();

}  // namespace zel
