// The power, reset and strap pins of the VC718P video coprocessor.
#pragma once

#include <zel/svac.h>

namespace zel {

int ZEL_SVACGetCfg(ZEL_SvacCfg &cfg);  // -1 when the module is not running

int ZEL_SVACInit();
int ZEL_SVACExit();

}  // namespace zel
