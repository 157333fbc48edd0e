// The devices on an MDIO bus, and an SFP module.
//
// The stand-in "ethernet" registers a real MDIO bus with the kernel, and carries each of its accesses to I2C bus 5,
// address 0x60 plus the MDIO address: a write as "reg high low", a read as "reg" and two bytes back.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

// By itself, a PHY of 32 plain registers.
class MdioDevice : public I2cModel {
public:
    static constexpr u32 kBus = 5;
    static constexpr u32 kFirstAddress = 0x60;

    bool onWrite(ByteView data) override;
    bool onRead(std::span<u8> data) override;

    std::array<u16, 32> regs{};

protected:
    virtual u16 readRegister(u32 reg) { return regs.at(reg); }
    virtual void writeRegister(u32 reg, u16 value) { regs.at(reg) = value; }

private:
    u32 selected = 0;
};

// An 88E6240 in multi-chip mode. A reset undoes its settings, and it answers nothing until 150 ms after one.
class Switch6240 : public MdioDevice {
public:
    Switch6240(u32 resetPin, u32 speedPin) : resetPin(resetPin), speedPin(speedPin) {}

    u16 &portRegister(u32 port, u32 reg) { return devices.at(0x10 + port).at(reg); }
    void onPin(const PinChange &change) override;

    std::array<std::array<u16, 32>, 32> devices{};
    std::array<std::array<u16, 32>, 32> phys{};
    u32 partnerMbps = 0;  // at the far end of the fibre; 0 for darkness
    u32 busyPolls = 0;    // that each command lasts, at both levels
    std::vector<u16> serdesControlWrites;

protected:
    u16 readRegister(u32 reg) override;
    void writeRegister(u32 reg, u16 value) override;

private:
    void runCommand();
    void runPhyCommand();
    [[nodiscard]] bool hasLink() const;

    u32 resetPin;
    u32 speedPin;
    u32 mbps = 0;  // taken from the pin as a reset ends
    Time awakeAt{};
    u32 pollsLeft = 0;
    u32 phyPollsLeft = 0;
};

// The first address of a module, which answers only while it is plugged.
class Sfp : public I2cRegisterModel {
public:
    explicit Sfp(u32 absentPin) : absent(absentPin) { absent.drive(true); }

    void plug(u8 bitRate);
    void pull() { absent.drive(true); }
    bool onWrite(ByteView data) override { return !absent.level() && I2cRegisterModel::onWrite(data); }

private:
    Pin absent;
};

}  // namespace rig
