// The channel map and the communication map.
#pragma once

namespace zel {

int ZEL_chnMapInit();
int ZEL_chnMapExit();

int ZEL_commMapInit();
int ZEL_commMapExit();

}  // namespace zel
