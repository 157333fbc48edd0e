// Fault codes for the device's diagnostics service, which may be absent.
#pragma once

#include "lib/types.h"

namespace zel {

void ZEL_tibWrite(u32 code, u32 arg1 = 0, u32 arg2 = 0);
void ZEL_tibRemove(u32 code);

}  // namespace zel
