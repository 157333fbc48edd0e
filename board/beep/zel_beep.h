// The buzzer, as the module walk sees it.
#pragma once

namespace zel {

int ZEL_beepInit();
int ZEL_beepExit();

}  // namespace zel
