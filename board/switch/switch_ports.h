// Setting up the switch's ports, its fibre interface and the external PHY.
#pragma once

#include "board/switch/switch_bus.h"

namespace zel {

enum class FiberSpeed { None, Mbps100, Mbps1000 };

// The caller holds the SwitchLock. It takes a second, and goes on past registers that cannot be reached.
void setUpPorts(const SwitchBus &bus, FiberSpeed speed);

// These two take the SwitchLock, and return -1 when they cannot.
int SW_enable(const SwitchBus &bus, FiberSpeed speed);
int SW_checkFiberLinkStatus(const SwitchBus &bus);  // 0 without a link, and when the switch does not answer

// Leaves a PHY that it does not know alone.
void ZEL_externPhyInit(const SwitchBus &bus);

}  // namespace zel
