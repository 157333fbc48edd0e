// The ADS7830 and ADS111x converters.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

class Ads7830 : public I2cModel {
public:
    // Of the command's three select bits, the highest picks the odd input of the pair that the others name.
    bool onWrite(ByteView data) override
    {
        for (const u8 command : data)
            selected = (command >> 4 & 3) * 2 + (command >> 6 & 1);
        return true;
    }

    bool onRead(std::span<u8> data) override
    {
        std::fill(data.begin(), data.end(), inputs[selected]);
        return true;
    }

    std::array<u8, 8> inputs{};

private:
    u32 selected = 0;
};

// Registers of 16 bits. It converts only once the configuration's single-shot bit is cleared.
class Ads111x : public I2cModel {
public:
    bool onWrite(ByteView data) override
    {
        if (!data.empty())
            pointer = data[0] & 3;
        if (data.size() == 3 && pointer == 1)
            config = data[1] << 8 | data[2];
        return true;
    }

    bool onRead(std::span<u8> data) override
    {
        const u16 conversion = (config & 0x0100) != 0 ? 0 : input;
        const u16 value = pointer == 0 ? conversion : config;
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = i % 2 == 0 ? value >> 8 : value;
        return true;
    }

    u16 input = 0;

private:
    u8 pointer = 0;
    u16 config = 0x8583;
};

}  // namespace rig
