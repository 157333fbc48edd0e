// The DS3232 clock chip, with its time standing still.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

class Ds3232 : public I2cRegisterModel {
public:
    static constexpr u32 kAddress = 0x68;

    u32 conversions = 0;

protected:
    // A temperature conversion ends at once, and clears the bit that started it.
    void writeRegister(u32 reg, u8 value) override
    {
        if (reg == 0x0e && (value & 0x20) != 0) {
            ++conversions;
            value &= ~0x20;
        }
        regs[reg] = value;
    }
};

}  // namespace rig
