// The thermal arrays: MLX90640/MLX90641 and HTPA.
#pragma once

#include <map>

#include "tests/rig/rig.h"

namespace rig {

// A word that was never written reads as its address plus 0x9000, so that each shows where it came from.
class Mlx9064x : public I2cModel {
public:
    static constexpr u16 kStatus = 0x8000;
    static constexpr u16 kNewData = 0x0008;

    // Ends a measurement of the other sub-page.
    void measure()
    {
        const Lock lock;
        words[kStatus] = (words[kStatus] ^ 1) | kNewData;
    }

    bool onWrite(ByteView data) override
    {
        if (data.size() != 2 && data.size() != 4)
            return false;
        pointer = data[0] << 8 | data[1];
        if (data.size() == 4)
            write(data[2] << 8 | data[3]);
        return true;
    }

    bool onRead(std::span<u8> data) override
    {
        for (size_t i = 0; i + 1 < data.size(); i += 2, ++pointer) {
            const u16 word = words.contains(pointer) ? words[pointer] : pointer + 0x9000;
            data[i] = word >> 8;
            data[i + 1] = word;
        }
        return true;
    }

    std::map<u16, u16> words{{kStatus, 0x0000}, {0x800d, 0x1201}, {0x240a, 0x0001}};
    u32 tornPasses = 0;  // so many acknowledgements are followed at once by a further measurement

private:
    void write(u16 value)
    {
        constexpr u16 kSubPage = 0x0007;  // read-only
        if (pointer != kStatus) {
            words[pointer] = value;
            return;
        }
        words[kStatus] = (words[kStatus] & kSubPage) | (value & ~kSubPage);
        if (tornPasses > 0) {
            --tornPasses;
            measure();
        }
    }

    u16 pointer = 0;
};

// A read command gives the block that was last measured, from its start.
class HtpaSensor : public I2cModel {
public:
    bool onRead(std::span<u8> data) override
    {
        std::ranges::copy(block.slice(0, data.size()), data.begin());
        return true;
    }

    Bytes block = noise(4096, 1);
};

struct HtpaEeprom : I2cRegisterModel {
    static constexpr u32 kAddress = 0x50;

    HtpaEeprom() : I2cRegisterModel(8192, 2) { regs = noise(8192, 2); }
};

}  // namespace rig
