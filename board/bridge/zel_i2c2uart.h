// The UART bridge, as the module walk and the users of its expander pins see it.
#pragma once

#include <zel/uart_bridge.h>

#include "lib/types.h"

namespace zel {

// Both sleep. They fail without a bus access for a pin above 7, and while no bridge runs.
[[nodiscard]] std::optional<u32> expanderLevel(u32 pin);
// Nobody else's change comes between the read and the write. Gives all eight pins as they were before.
[[nodiscard]] std::optional<u8> setExpanderPin(u32 pin, bool high);

int ZEL_i2c2uartInit();  // the SC16IS752
int ZEL_i2c2uartExit();
int ZEL_i2c2uartInitWk2168();
int ZEL_i2c2uartExitWk2168();

}  // namespace zel
