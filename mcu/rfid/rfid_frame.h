// The frame of the RFID module: AA AA, length, 0, address, 0, command, data, CRC. Numbers are big-endian.
#pragma once

#include <algorithm>

#include "lib/byte_order.h"
#include "lib/crc16.h"
#include "lib/log.h"

namespace zel {

enum class RfidCommand : u8 {
    GetVersion = 0x0A,
    GetStatistics = 0x15,
    UpgradeStart = 0x60,
    UpgradeData = 0x61,
    UpgradeEnd = 0x62,
    ModeSet = 0x82,
    VersionReply = 0x8A,
    StatisticsReply = 0x95,
    SetParamAck = 0x98,
    ReadParamAck = 0x99,
    UpgradeAck = 0xE1,
};

using RfidAddress = std::array<u8, 5>;

// The module is read in blocks of one size, each of which starts with a frame.
struct RfidSpiFrame {
    static constexpr u32 kBlockSize = 250;
    static constexpr u8 kStart = 0xAA;
    static constexpr u32 kStartSize = 2;
    static constexpr u32 kCountedHeader = 10;  // the length counts from itself to the last data byte
    static constexpr u32 kCrcSize = 2;

    std::array<u8, kStartSize> start;
    std::array<u8, 2> length;
    u8 reserved0;
    RfidAddress address;
    u8 reserved1;
    RfidCommand command;
    std::array<u8, kBlockSize - kStartSize - kCountedHeader> data;  // and the CRC; a reply begins with two status bytes

    // Makes this a request, whose data must fit, and gives its bytes.
    MutableBytes build(RfidCommand what, const RfidAddress &to, Bytes payload)
    {
        *this = {.start = {kStart, kStart}, .address = to, .command = what};
        storeBe(length, kCountedHeader + payload.size());
        std::ranges::copy(payload, data.begin());
        storeBe(std::span(data).subspan(payload.size(), kCrcSize), crc16CcittFalse(counted()));
        return mutableBytesOf(*this).first(kStartSize + loadBe16(length) + kCrcSize);
    }

    [[nodiscard]] bool isFrame() const { return start[0] == kStart && start[1] == kStart; }

    // Logs a mismatch. A frame that does not end inside the block has no CRC.
    [[nodiscard]] bool crcHolds() const
    {
        const u32 crcOffset = kStartSize + loadBe16(length);
        if (crcOffset + kCrcSize > kBlockSize)
            return false;
        const u16 computed = crc16CcittFalse(counted());
        const u16 received = loadBe16(bytesOf(*this).subspan(crcOffset));
        if (computed != received)
            ZEL_ERROR("crc fail,dataCrc: %x, recvCrc: %x", computed, received);
        return computed == received;
    }

    // Only once the CRC holds.
    [[nodiscard]] Bytes payload() const { return counted().subspan(std::min<u32>(kCountedHeader, loadBe16(length))); }

private:
    [[nodiscard]] Bytes counted() const { return bytesOf(*this).subspan(kStartSize, loadBe16(length)); }
};
static_assert(sizeof(RfidSpiFrame) == RfidSpiFrame::kBlockSize && offsetof(RfidSpiFrame, data) == 12);

}  // namespace zel
