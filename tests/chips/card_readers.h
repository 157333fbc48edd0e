// The two card readers on a serial line. Each sends one frame for a card, and listens to nothing.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

class HidReader : public SerialModel {
public:
    // Puts the length before the body and the CRC after it.
    static Bytes sealed(const Bytes &body)
    {
        const Bytes bytes = be16(body.size()) + body;
        u16 crc = 0;
        for (const u8 byte : bytes) {
            u8 x = crc ^ byte;
            x ^= x << 4;
            crc = crc >> 8 ^ x << 8 ^ x << 3 ^ x >> 4;
        }
        return bytes + le16(crc);
    }

    static Bytes frame(const Bytes &number, u8 kind = 0x81)
    {
        return sealed(Bytes(10) + Bytes{kind, static_cast<u8>(number.size() + 1), 0} + number);
    }
};

class Fm17550Reader : public SerialModel {
public:
    // Puts the start and the length before the body and the XOR after it.
    static Bytes sealed(const Bytes &body)
    {
        const Bytes bytes = Bytes{0xA6} + be16(body.size() + 2) + body;
        u8 check = 0;
        for (const u8 byte : bytes)
            check ^= byte;
        return bytes + Bytes{check};
    }

    static Bytes frame(const Bytes &number, u8 kind = 2)
    {
        return sealed(Bytes{0, 0, 0, static_cast<u8>(number.size())} + number + Bytes{kind, 0});
    }
};

}  // namespace rig
