// The NAU8822L audio codec: registers of nine bits.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

// Packs a register number and a nine-bit value into two bytes: the number fills the upper seven
// bits of the first, and bit 8 of the value its lowest. A write also sets the pointer that a
// following read uses.
class Nau8822l : public I2cModel {
public:
    static constexpr u32 kAddress = 0x1a;

    bool onWrite(ByteView data) override
    {
        pointer = data[0] / 2;
        // A single byte only selects, so an unreadable register refuses here and not in onRead.
        if (data.size() == 1)
            return !unreadable.contains(pointer);
        if (unwritable.contains(pointer))
            return false;
        // Register 0 clears them all, whatever value comes with it.
        if (pointer == 0)
            regs = {};
        else
            regs[pointer] = data[0] % 2 * 256 + data[1];
        return true;
    }

    bool onRead(std::span<u8> data) override
    {
        data[0] = 0xfe | regs[pointer] / 256;  // the upper seven bits mean nothing
        data[1] = regs[pointer] % 256;
        return true;
    }

    // show({1, 44}) is "1df 043".
    [[nodiscard]] std::string show(std::initializer_list<u32> numbers) const
    {
        std::string text;
        for (const u32 number : numbers) {
            const std::string digits = toHex(be16(regs[number]));
            text += (text.empty() ? "" : " ") + digits.substr(1, 1) + digits.substr(digits.size() - 2);
        }
        return text;
    }

    std::array<u16, 128> regs{};
    std::set<u32> unreadable, unwritable;

private:
    u32 pointer = 0;
};

}  // namespace rig
