// The standard reflected CRC-32, a byte at a step.
#include "lib/crc32.h"

namespace zel {
namespace {

constexpr u32 kPolynomial = 0xEDB88320;

constexpr std::array<u32, 256> crc32_table = [] {
    std::array<u32, 256> table{};
    for (u32 byte = 0; byte < table.size(); ++byte) {
        u32 crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) != 0 ? kPolynomial : 0);
        table[byte] = crc;
    }
    return table;
}();

}  // namespace

u32 ZEL_crc32(u32 crc, Bytes bytes)
{
    crc = ~crc;
    for (const u8 byte : bytes)
        crc = crc32_table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace zel
