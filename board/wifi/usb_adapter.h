// Finds the Wi-Fi adapter among the USB devices.
#pragma once

#include "lib/types.h"

namespace zel {

// The bus of the first supported adapter. It sleeps.
[[nodiscard]] std::optional<u32> findWifiAdapterBus();

}  // namespace zel
