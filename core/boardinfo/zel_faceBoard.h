// The face board: what the front panel offers.
#pragma once

#include <zel/board_info.h>

namespace zel {

int ZEL_faceBoardInit();
int ZEL_faceBoardExit();

// No product uses the extension yet, so the walk has no row for these two.
int ZEL_faceBoardExtInit();
int ZEL_faceBoardExtExit();

// Both return 0. What has not been started reads as zeros.
int ZEL_faceBoardCapsRead(ZEL_FaceBoardCfg &caps);
int ZEL_faceBoardCapsReadExt(ZEL_FaceBoardExtCfg &caps);

}  // namespace zel
