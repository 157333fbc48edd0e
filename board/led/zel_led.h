// Indicator LEDs and flash lights.
#pragma once

#include <zel/led.h>

namespace zel {

// It sleeps. -1 only for a flash light that could not be set; 0 also on a board where this module does not run.
int LED_setState(const LedStateParam &request);

int ZEL_ledInit();
int ZEL_ledExit();

}  // namespace zel
