// The functions of the Ethernet PHY and switch drivers that answer the misc device's link-state commands.
#pragma once

#include <atomic>

#include "lib/outside_symbol.h"

namespace zel {

// Of use only when its driver offers all five.
struct Bcm54811 {
    OutsideSymbol<int(u32 modeAndSpeed)> forceMode{"bcm54811_force_mode"};
    OutsideSymbol<int(u32 *modeAndSpeed)> getCurMode{"bcm54811_get_cur_mode"};
    OutsideSymbol<int()> getLongPoe{"bcm54811_get_longPoe"};
    OutsideSymbol<int()> setSwitchFlag{"bcm54811_set_switch_flag"};
    OutsideSymbol<int()> getSwitchFlag{"bcm54811_get_switch_flag"};

    explicit operator bool() const { return forceMode && getCurMode && getLongPoe && setSwitchFlag && getSwitchFlag; }
};

// Looked up once, as this is made: a driver that loads later is not seen, and one that was found cannot unload.
struct LinkDrivers {
    Bcm54811 phy;
    OutsideSymbol<u32()> rtl8367LinkStatus{"getRtl8367NetLinkStatus"};
    OutsideSymbol<u32()> rtl8364PortStatus{"rtl8364_get_all_port_link_status"};
    std::atomic<u32> rtl8364LastStatus{0};
};

}  // namespace zel
