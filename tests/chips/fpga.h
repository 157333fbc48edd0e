// An FPGA: its configuration port, and its registers behind SPI.
#pragma once

#include <map>

#include "tests/rig/rig.h"

namespace rig {

// Takes a bitstream of a known length over SPI, or least significant bit first on two pins, and then raises DONE.
class FpgaConfigPort : public SpiModel {
public:
    static constexpr u32 kStatus = 204;  // nSTATUS or INIT_B
    static constexpr u32 kDone = 205;
    static constexpr u32 kClock = 206;
    static constexpr u32 kData = 207;
    static constexpr u32 kProgram = 208;  // nCONFIG or PROGRAM_B

    explicit FpgaConfigPort(size_t length) : length(length) {}

    void onPin(const PinChange &change) override
    {
        if (change.pin == kProgram && change.isOutput) {
            Pin(kStatus).drive(change.level);
            if (!change.level)
                clear();
        } else if (change.pin == kData) {
            data = change.level;
        } else if (change.pin == kClock && change.level) {
            shifted = shifted >> 1 | (data ? 0x80 : 0);
            if (++bits % 8 == 0)
                take(shifted);
        }
    }

    u8 onByte(ByteView sent) override
    {
        take(sent.back());
        return 0xff;
    }

    Bytes bitstream;

private:
    void clear()
    {
        bitstream.clear();
        bits = 0;
        Pin(kDone).drive(false);
    }

    void take(u8 byte)
    {
        if (bitstream.size() == length)
            return;
        bitstream.push_back(byte);
        if (bitstream.size() == length)
            Pin(kDone).drive(true);
    }

    size_t length;
    size_t bits = 0;
    u8 shifted = 0;
    bool data = false;
};

// A frame is an operation, an address and a value, on some FPGAs after a sync byte.
class FpgaRegisters : public SpiModel {
public:
    explicit FpgaRegisters(size_t syncBytes = 0) : start(syncBytes) {}

    u8 onByte(ByteView sent) override
    {
        const size_t place = sent.size() - 1;
        if (place < start + 5 || place > start + 8 || sent[start] != 0x40)
            return 0xff;
        return be32(regs[wordAt(sent, 1)])[place - start - 5];
    }

    void onDeselect(ByteView sent) override
    {
        if (sent.size() == start + 9 && sent[start] == 0xc0 && (start == 0 || sent[0] == 0xa5)) {
            regs[wordAt(sent, 1)] = wordAt(sent, 5);
            written[wordAt(sent, 1)] = wordAt(sent, 5);
        }
    }

    std::map<u32, u32> regs;
    std::map<u32, u32> written;

private:
    [[nodiscard]] u32 wordAt(ByteView sent, size_t offset) const
    {
        return __builtin_bswap32(Bytes(sent).as<u32>(start + offset));
    }

    size_t start;
};

// The traffic cameras' FPGA. Its table lists the lamp block at 0x70000, the halo block at 0x80000, and a stranger.
class OmuFpga : public FpgaRegisters {
public:
    OmuFpga() : FpgaRegisters(1)
    {
        regs = {{0x14, 3},    {0x18, 0x100},    {0x100, 0x50000}, {0x108, 0x70000},
                {0x10c, 0xd}, {0x114, 0x80000}, {0x118, 0x99},    {0x120, 0x90000}};
    }
};

}  // namespace rig
