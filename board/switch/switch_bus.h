// The Ethernet driver's MDIO bus, and the two levels of registers that the switch hides behind one address on it.
#pragma once

#include "core/linux/ethernet.h"
#include "lib/outside_symbol.h"

namespace zel {

// Addresses and register numbers have five bits at every level.
constexpr u32 kLastMdioNumber = 31;

class SwitchBus {
public:
    // Logs and gives false on a board without a switch.
    [[nodiscard]] bool find(u32 smiAddress);
    [[nodiscard]] const ZelPhy &externalPhy() const { return phy_; }

    // A failed write is no reason to leave out the next, so most callers ignore its result.
    [[nodiscard]] std::optional<u16> read(u32 address, u32 reg) const;
    bool write(u32 address, u32 reg, u16 value) const;

    // A port or a global block of the switch.
    [[nodiscard]] std::optional<u16> SMI_read(u32 device, u32 reg) const;
    bool SMI_write(u32 device, u32 reg, u16 value) const;

    // A PHY inside the switch.
    [[nodiscard]] std::optional<u16> SMI_readPhy(u32 phy, u32 reg) const;
    bool SMI_writePhy(u32 phy, u32 reg, u16 value) const;

private:
    friend class SwitchLock;

    ZelMdioRead *busRead_ = nullptr;
    ZelMdioWrite *busWrite_ = nullptr;
    OutsideSymbol<phy_device *> phyDevice_;
    OutsideSymbol<mutex> lock_;
    ZelPhy phy_{};
    u32 smiAddress_ = 0;
};

// Keeps the Ethernet driver off the switch to the end of the scope. False when it would not let go in time.
class [[nodiscard]] SwitchLock : Immovable {
public:
    explicit SwitchLock(const SwitchBus &bus);
    ~SwitchLock();

    explicit operator bool() const { return granted_; }

private:
    mutex *lock_;  // null when the Ethernet driver has none
    bool granted_;
};

}  // namespace zel
