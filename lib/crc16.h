// The 16-bit CRCs of the polynomial 0x1021. None has a final inversion.
#pragma once

#include "lib/types.h"

namespace zel {

// Most significant bit first.
constexpr u16 crc16Xmodem(Bytes bytes, u16 crc = 0)
{
    constexpr u16 kPolynomial = 0x1021;
    for (const u8 byte : bytes) {
        crc ^= byte << 8;
        for (u32 bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? crc << 1 ^ kPolynomial : crc << 1;
    }
    return crc;
}

constexpr u16 crc16CcittFalse(Bytes bytes) { return crc16Xmodem(bytes, 0xFFFF); }

// Least significant bit first, from 0.
constexpr u16 crc16Kermit(Bytes bytes)
{
    constexpr u16 kReflectedPolynomial = 0x8408;
    u16 crc = 0;
    for (const u8 byte : bytes) {
        crc ^= byte;
        for (u32 bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? crc >> 1 ^ kReflectedPolynomial : crc >> 1;
    }
    return crc;
}

}  // namespace zel
