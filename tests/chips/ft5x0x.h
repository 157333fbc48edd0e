// An FT5x0x touch controller, and the configuration that puts some on a board.
#pragma once

#include <zel/touchpanel.h>

#include "tests/rig/rig.h"

namespace rig {

class Ft5x0x : public I2cRegisterModel {
public:
    static constexpr u32 kAddress = 0x38;

    Ft5x0x(u32 interruptPin, u32 resetPin) : interrupt(interruptPin), resetPin(resetPin)
    {
        regs[0x03] = 0x40;
        regs[0xa4] = 1;
        regs[0xa6] = 0x13;
        interrupt.drive(true);
    }

    void press(u16 x, u16 y)
    {
        const Lock lock;
        regs.put(0x02, hex("01") + be16(0x8000 | x) + be16(0x1000 | y));
        interrupt.drive(false);
    }

    void lift()
    {
        const Lock lock;
        regs[0x02] = 0;
        regs[0x03] = 0x40 | (regs[0x03] & 0x0f);
        interrupt.drive(true);
    }

    // In reset and for 250 ms after it the chip is silent, and it wakes in its own interrupt mode.
    void onPin(const PinChange &change) override
    {
        if (change.pin == resetPin) {
            regs[0xa4] = 1;
            awakeAt = change.level ? change.time + 250ms : Time::max();
        }
    }

    bool onWrite(ByteView data) override { return now() >= awakeAt && I2cRegisterModel::onWrite(data); }

    const Pin interrupt;

private:
    u32 resetPin;
    Time awakeAt{};
};

// An 800 by 480 panel that reports BTN_TOUCH and its axes.
inline ZEL_TouchpanelCfg touchPanel(u32 chipId, u32 bus, u32 interruptPin, u32 resetPin)
{
    return {.name = "ft5x0x",
            .chipId = chipId,
            .bus = bus,
            .inputBusType = 0x18,
            .address = Ft5x0x::kAddress,
            .interruptGpio = interruptPin,
            .maxX = 800,
            .maxY = 480,
            .maxPressure = 255,
            .phys = "touch/input0",
            .eventBits = 0x0b,
            .keyBits = 1 << 10,
            .resetGpio = resetPin};
}

// The file holds each name's text in place of its pointer.
inline void configureTouchPanels(Board &board, const std::vector<ZEL_TouchpanelCfg> &entries)
{
    Bytes bytes;
    for (const ZEL_TouchpanelCfg &entry : entries) {
        const Bytes name = ascii(entry.name ? entry.name : "");
        bytes += le32(name.size()) + name + bytesOf(entry).slice(name.empty() ? 0 : 4);
    }
    board.configureSection(zel::ModuleId::Touchpanel, entries.size(), 220, bytes);
}

}  // namespace rig
