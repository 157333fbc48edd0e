// The devices on an MDIO bus, and an SFP module.
#include "tests/chips/ethernet_switch.h"

namespace rig {
namespace {

// Serves 16-bit registers over I2C, and puts two levels of indirect commands behind those of the
// switch. Writing register 0 starts a command that moves a value between register 1 and devices.
// When that command writes register 24 of device 0x1c, it starts a second one, which moves a value
// between register 25 there and phys. Either level finishes at once or after busyPolls polls.
constexpr u16 kBusy = 0x8000;
constexpr u32 kGlobal2 = 0x1c;
constexpr u32 kSerdes = 15;

struct Command {
    // The top six bits choose the operation, then come five for the device and five for the
    // register: 0x9b98 reads register 24 of device 0x1c.
    explicit Command(u16 word)
        : reads((word & 0xfc00) == 0x9800), writes((word & 0xfc00) == 0x9400), device(word >> 5 & 31), reg(word & 31)
    {}

    bool reads;
    bool writes;
    u32 device;
    u32 reg;
};

}  // namespace

bool MdioDevice::onWrite(ByteView data)
{
    selected = data[0];
    if (data.size() == 3)
        writeRegister(selected, data[1] << 8 | data[2]);
    return true;
}

bool MdioDevice::onRead(std::span<u8> data)
{
    std::ranges::copy(be16(readRegister(selected)), data.begin());
    return true;
}

void Switch6240::onPin(const PinChange &change)
{
    if (change.pin != resetPin)
        return;
    // While the reset pin is low no time is late enough, so the chip stays silent until 150 ms
    // after the rise.
    awakeAt = change.level ? change.time + 150ms : Time::max();
    mbps = Pin(speedPin).level() ? 1000 : 100;
    phys = {};
    for (u32 port = 0; port < 7; ++port) {
        portRegister(port, 1) = 0x0003;
        portRegister(port, 4) = 0x007c;
    }
}

u16 Switch6240::readRegister(u32 reg)
{
    if (now() < awakeAt)
        return 0xffff;
    // The value is taken before the countdown, so the poll that completes a command still sees the
    // old word and the next one sees the result.
    const u16 value = regs.at(reg);
    if (reg == 0 && pollsLeft > 0 && --pollsLeft == 0)
        runCommand();
    return value;
}

void Switch6240::writeRegister(u32 reg, u16 value)
{
    if (now() < awakeAt || pollsLeft > 0)
        return;
    regs.at(reg) = value;
    if (reg != 0)
        return;
    pollsLeft = busyPolls;
    if (pollsLeft == 0)
        runCommand();
}

void Switch6240::runCommand()
{
    const Command command(regs[0]);
    regs[0] &= ~kBusy;
    u16 &target = devices[command.device][command.reg];
    const bool isPhyCommand = command.device == kGlobal2 && command.reg == 24;
    if (command.reads) {
        regs[1] = target;
        if (isPhyCommand && phyPollsLeft > 0 && --phyPollsLeft == 0)
            runPhyCommand();
    } else if (command.writes) {
        target = regs[1];
        if (isPhyCommand)
            phyPollsLeft = busyPolls;
        if (isPhyCommand && phyPollsLeft == 0)
            runPhyCommand();
    }
}

void Switch6240::runPhyCommand()
{
    const Command command(devices[kGlobal2][24]);
    devices[kGlobal2][24] &= ~kBusy;
    // Refreshed before the read below, so that a command reading this register gets the link state
    // of this moment.
    phys[kSerdes][17] = hasLink() ? 0x0400 : 0x0000;
    u16 &data = devices[kGlobal2][25];
    if (command.reads)
        data = phys[command.device][command.reg];
    if (command.writes)
        phys[command.device][command.reg] = data;
    if (command.writes && command.device == kSerdes && command.reg == 0)
        serdesControlWrites.push_back(data);
}

bool Switch6240::hasLink() const { return partnerMbps == mbps && phys[kSerdes][22] == 1 && phys[kSerdes][0] == 0x1340; }

void Sfp::plug(u8 bitRate)
{
    const Lock lock;
    regs[12] = bitRate;
    absent.drive(false);
}

}  // namespace rig
