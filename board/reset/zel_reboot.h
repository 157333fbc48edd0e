// Restarting the board.
#pragma once

#include <zel/reset.h>

namespace zel {

// Saves the log and tries each method of the board's record. Returns 0 if the board still runs afterwards, as it does
// without a record. It sleeps, and then keeps its processor busy for up to 12 s for each method.
int ZEL_reboot();

int ZEL_rebootInit();
int ZEL_rebootExit();

}  // namespace zel
