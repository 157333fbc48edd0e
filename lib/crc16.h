// CRC-16/XMODEM: polynomial 0x1021, from 0, most significant bit first, with no final inversion.
#pragma once

#include "lib/types.h"

namespace zel {

constexpr u16 crc16Xmodem(Bytes bytes)
{
    constexpr u16 kPolynomial = 0x1021;
    u16 crc = 0;
    for (const u8 byte : bytes) {
        crc ^= byte << 8;
        for (u32 bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? crc << 1 ^ kPolynomial : crc << 1;
    }
    return crc;
}

}  // namespace zel
