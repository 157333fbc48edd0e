// Numbers as chips and wires store them.
#pragma once

#include "lib/types.h"

namespace zel {

// Each takes the first bytes of a range that the caller knows to be long enough; ByteReader is for the other kind.

constexpr u16 loadLe16(Bytes bytes) { return bytes[0] | bytes[1] << 8; }
constexpr u16 loadBe16(Bytes bytes) { return bytes[0] << 8 | bytes[1]; }
constexpr u32 loadLe32(Bytes bytes) { return loadLe16(bytes) | u32{loadLe16(bytes.subspan(2))} << 16; }
constexpr u32 loadBe32(Bytes bytes) { return u32{loadBe16(bytes)} << 16 | loadBe16(bytes.subspan(2)); }

// Byte 0 is the least significant.
constexpr u8 byteOf(u32 value, u32 index) { return static_cast<u8>(value >> (8 * index)); }

constexpr void storeLe(MutableBytes field, u32 value)
{
    for (u32 i = 0; i < field.size(); ++i)
        field[i] = byteOf(value, i);
}

constexpr void storeBe(MutableBytes field, u32 value)
{
    for (u32 i = 0; i < field.size(); ++i)
        field[field.size() - 1 - i] = byteOf(value, i);
}

constexpr u32 fromBcd(u8 bcd) { return (bcd >> 4) * 10 + (bcd & 0x0F); }
constexpr u8 toBcd(u32 value) { return static_cast<u8>((value / 10) << 4 | value % 10); }

}  // namespace zel
