// The AK7755 audio codec: its control registers, and the RAMs and answers of its DSP.
#pragma once

#include <deque>

#include "tests/rig/rig.h"

namespace rig {

class Ak7755 : public I2cModel {
public:
    static constexpr u32 kAddress = 0x18;

    bool onWrite(ByteView data) override
    {
        command = data[0];
        if (command >= 0xc0 && data.size() == 2)
            regs[command - 0x80] = data[1];
        else if (command == 0xb8 || command == 0xb4)
            load(command == 0xb8 ? program : coefficients, data);
        return true;
    }

    bool onRead(std::span<u8> data) override
    {
        Bytes answer{regs[command & 0x7f]};
        if (command == 0x72) {
            answer = be16(crc);
        } else if (command >= 0x76) {
            answer = words.empty() ? hex("00 00 00 01") : words.front();
            if (!words.empty())
                words.pop_front();
        }
        std::copy_n(answer.begin(), std::min(answer.size(), data.size()), data.begin());
        return true;
    }

    Bytes regs = Bytes(128);      // by read address
    Bytes program, coefficients;  // the last frames, with their headers
    std::deque<Bytes> words;      // what the DSP answers next
    u32 framesToSpoil = 0;

private:
    // A running DSP takes no image.
    void load(Bytes &ram, ByteView frame)
    {
        if ((regs[0x4f] & 0x0c) != 0)
            return;
        ram = frame;
        if (framesToSpoil > 0) {
            --framesToSpoil;
            ram.back() ^= 1;
        }
        // The remainder of the frame and sixteen zeros, divided by x^16 + x^12 + x^5 + 1.
        u32 rest = 0;
        for (const u8 byte : ram + Bytes(2)) {
            for (int bit = 7; bit >= 0; --bit) {
                rest = rest << 1 | (byte >> bit & 1);
                rest ^= rest > 0xffff ? 0x11021 : 0;
            }
        }
        crc = rest;
    }

    u8 command = 0;
    u16 crc = 0;
};

}  // namespace rig
