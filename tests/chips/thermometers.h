// A temperature sensor whose registers are 16 bits wide, as the TMP75 and the TMP468 are.
#pragma once

#include <map>

#include "tests/rig/rig.h"

namespace rig {

class WordThermometer : public I2cModel {
public:
    void set(u8 reg, u16 value)
    {
        const Lock lock;
        registers[reg] = value;
    }

    bool onWrite(ByteView data) override
    {
        pointer = data[0];
        return true;
    }

    bool onRead(std::span<u8> data) override
    {
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = registers[pointer] >> (i % 2 == 0 ? 8 : 0);
        return true;
    }

private:
    std::map<u8, u16> registers;
    u8 pointer = 0;
};

struct Tmp75 : WordThermometer {
    void sense(double degrees) { set(0, static_cast<s32>(degrees * 256)); }
};

struct Tmp468 : WordThermometer {
    Tmp468() { set(0xfe, 0x5449); }
};

}  // namespace rig
