// The records of boards with an FPGA, as bytes.
#pragma once

#include "tests/chips/fpga.h"

namespace rig {

constexpr u32 kNoPin = 0xFFFF;

constexpr u32 fpgaCommand(u32 n) { return 0xC0049901 + n; }

inline u32 addressOf(const Bytes &buffer) { return reinterpret_cast<uintptr_t>(buffer.data()); }

// An FPGA that loads itself, with its registers on SPI 3, chip select 0, in mode 3.
inline Bytes fpgaRecord(u32 irqPin = kNoPin)
{
    return Bytes(1544).put(0, le32(1)).put(1156, words({1, 3, 0, 8, 10000000, 3, irqPin}));
}

}  // namespace rig
