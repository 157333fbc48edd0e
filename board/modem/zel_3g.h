// The cellular modems, as the rest of the driver sees them.
#pragma once

#include <zel/modem.h>

namespace zel {

int ZEL_3gGetCfg(ZEL_3gCfg &cfg);  // all 0 on a board without the record

int ZEL_3gInit();
int ZEL_3gExit();

}  // namespace zel
