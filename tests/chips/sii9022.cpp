// The SiI9022 HDMI transmitter, with the monitor at the far end of its cable.
#include "tests/chips/sii9022.h"

#include <algorithm>
#include <numeric>

namespace rig {

// Answers at 0x39 as the transmitter and, while the buses are joined through register 0x1a, at
// 0x50 and 0x30 as the monitor's EDID memory. Changes at the cable latch event bits through raise,
// which also sets the interrupt line. A reset wipes registers and events but leaves the cable as
// it was.
Sii9022 &Sii9022::fit(Board &board, u32 bus, u32 resetPin, u32 interruptPin)
{
    auto &chip = board.attach<Sii9022>(bus, 0x39, resetPin, interruptPin);
    board.connect(chip, bus, 0x50);
    board.connect(chip, bus, 0x30);
    return chip;
}

Sii9022::Sii9022(u32 resetPin, u32 interruptPin) : resetPin(resetPin), interrupt(interruptPin) { raise(0); }

void Sii9022::plug(const Bytes &monitorEdid, bool receiverOn)
{
    const Lock lock;
    edid = monitorEdid;
    plugged = true;
    powered = receiverOn;
    raise(receiverOn ? 0x03 : 0x01);
}

void Sii9022::unplug()
{
    const Lock lock;
    plugged = powered = false;
    raise(0x03);
}

void Sii9022::powerReceiver(bool on)
{
    const Lock lock;
    powered = on;
    raise(0x02);
}

// The line is low for as long as an enabled event is pending.
void Sii9022::raise(u8 event)
{
    events |= event;
    interrupt.drive((events & regs[0x3c]) == 0);
}

void Sii9022::onPin(const PinChange &change)
{
    if (change.pin != resetPin)
        return;
    // Both edges restore the defaults; only the low level keeps the chip silent.
    inReset = !change.level;
    tpiMode = busesJoined = false;
    regs = Bytes(256).put(0x1a, hex("10")).put(0x1e, hex("02")).put(0x60, hex("04"));
    internal = Bytes(256).put(2, hex("22 90"));
    events = 0;
    // A monitor that stayed plugged in counts as a new hot-plug event after the reset.
    raise(plugged ? 0x01 : 0);
}

bool Sii9022::onTransaction(std::span<I2cMessage> messages)
{
    if (messages[0].address != 0x39)
        return busesJoined && plugged && std::ranges::all_of(messages, [this](auto &m) { return serveMonitor(m); });

    // It hears the write that parts the buses, but cannot acknowledge it.
    const bool acknowledges = !busesJoined;
    // The flag was read before the base class runs, because writeRegister may change busesJoined.
    // So the write that joins the buses is still acknowledged.
    return !inReset && I2cRegisterModel::onTransaction(messages) && acknowledges;
}

bool Sii9022::serveMonitor(I2cMessage &message)
{
    if (!message.isRead) {
        (message.address == 0x30 ? segment : edidOffset) = message.data[0];
        return true;
    }
    // The segment holds for one read and then falls back to 0. Segment 1 with offset 0 reads from
    // byte 256.
    const size_t base = std::exchange(segment, 0) * 256;
    for (u8 &byte : message.data) {
        const size_t at = base + edidOffset++;
        byte = at < edid.size() ? edid[at] : 0xff;
    }
    return base < edid.size();
}

u8 Sii9022::readRegister(u32 reg)
{
    switch (reg) {
    case 0x1a:
        // Bit 1 shows the grant, not what was written: after 0x04 it reads 0x06, and writing that
        // 0x06 back joins the buses.
        return (regs[reg] & ~0x02) | (grantsDdc && (regs[reg] & 0x04) != 0 ? 0x02 : 0);
    case 0x1b:
        return tpiMode ? deviceId : 0;
    case 0x3d:
        return events | (plugged ? 0x04 : 0) | (powered ? 0x08 : 0);
    case 0xbe:
        // Register 0xbc selects the page, 0xbd the index, and 0xbe is the window to that byte.
        return regs[0xbc] == 1 ? internal[regs[0xbd]] : 0;
    default:
        return regs[reg];
    }
}

void Sii9022::writeRegister(u32 reg, u8 value)
{
    regs[reg] = value;
    if (reg == 0x1a)
        busesJoined = (value & 0x06) == 0x06;
    else if (reg == 0x3d)
        events &= ~value | (bouncing ? 0x01 : 0);
    else if (reg == 0xbe && regs[0xbc] == 1)
        internal[regs[0xbd]] = value;
    else if (reg == 0xc7)
        tpiMode = value == 0;
    // Writing 0x3c or 0x3d can change the line, so it is worked out again without a new event.
    raise(0);
}

Bytes Sii9022::edidWith(const Frames &extensions)
{
    Bytes edid = Bytes(128)
                     .put(0, hex("00 ff ff ff ff ff ff 00"))
                     .put(35, hex("20 00 00 d1 c0") + Bytes(14, 0x01))
                     .put(54, hex("02 3a 80 18 71 38 2d 40 58 2c 45 00 13 2b 21 00 00 1e"))
                     .put(72, hex("00 00 00 fc 00") + ascii("Rig monitor\n "));
    edid[126] = extensions.size();
    // Makes the 128 bytes add up to 0 modulo 256, so the extension count must already be in place.
    edid[127] = -std::accumulate(edid.begin(), edid.end(), 0);
    for (const Bytes &extension : extensions)
        edid += Bytes(128).put(0, extension);
    return edid;
}

}  // namespace rig
