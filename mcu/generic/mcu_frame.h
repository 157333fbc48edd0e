// What the generic microcontroller speaks, on I2C and on a serial line alike: command frames and firmware blocks.
#pragma once

#include <algorithm>
#include <numeric>

#include "lib/byte_order.h"

namespace zel {

// A debug command may carry any other number.
enum class McuCommand : u8 {
    ReadTemperature = 1,
    HeaterOn = 2,
    HeaterOff = 3,
    Synchronise = 11,
    UpgradeStart = 12,
    KeepAlive = 15,
    ReadVersion = 19,
    UpgradeEnd = 20,
    ReadBattery = 33,
    ReadShutdownFlag = 34,
    ShutDownHost = 36,
    SetPirThresholds = 40,
    ReadAlarm = 41,
    WriteAlarm = 42,
    ReadResetStatus = 47,
    ReadKey = 48,
    ReadLinkState = 49,
    SlowQuery = 51,
    ReadAdc = 52,
    PowerControl = 64,
};

// The command byte of the answer.
constexpr u8 replyTo(McuCommand command) { return static_cast<u8>(command) + 0x80; }

constexpr u8 byteSum(Bytes bytes) { return std::accumulate(bytes.begin(), bytes.end(), u8{0}); }

// Start, length (big-endian), body, sum of all before it, end. The body is a command, a channel and data; in a reply
// the values begin in the channel's place. Nothing is escaped.
class McuCmdFrame {
public:
    static constexpr u8 kStart = 0x5A;
    static constexpr u8 kEnd = 0xAA;
    static constexpr u32 kHeadSize = 3;
    static constexpr u32 kTailSize = 2;
    static constexpr u32 kMaxData = 121;

    // At most kMaxData bytes of data.
    McuCmdFrame(McuCommand command, u8 channel, Bytes data)
    {
        const std::array address{static_cast<u8>(command), channel};
        const u32 bodySize = address.size() + data.size();
        bytes_[0] = kStart;
        storeBe(std::span(bytes_).subspan(1, 2), bodySize);
        std::ranges::copy(data, std::ranges::copy(address, &bytes_[kHeadSize]).out);
        size_ = kHeadSize + bodySize;
        bytes_[size_] = byteSum(bytes());
        bytes_[size_ + 1] = kEnd;
        size_ += kTailSize;
    }

    [[nodiscard]] McuCommand command() const { return McuCommand{bytes_[kHeadSize]}; }
    [[nodiscard]] Bytes bytes() const { return std::span(bytes_).first(size_); }

    static constexpr u32 bodySizeOf(Bytes head) { return loadBe16(head.subspan(1)); }

private:
    std::array<u8, 128> bytes_{};
    u32 size_;
};

// An XMODEM block, but for two things that the boot loader expects: it is padded with zeros, and no number is 0.
struct XmodemBlock {
    static constexpr u8 kStart = 0x01;
    static constexpr u8 kEndOfTransmission = 0x04;
    static constexpr u8 kAccepted = 0x06;
    static constexpr u8 kFirstNumber = 1;
    static constexpr u32 kDataSize = 128;

    static constexpr u8 numberAfter(u8 number) { return number == 0xFF ? kFirstNumber : number + 1; }

    XmodemBlock(u8 number, Bytes piece) : number(number), complement(~number), sum(byteSum(piece))
    {
        std::ranges::copy(piece, data.begin());
    }

    u8 start = kStart;
    u8 number;
    u8 complement;
    std::array<u8, kDataSize> data{};
    u8 sum;
};
static_assert(sizeof(XmodemBlock) == 132);

}  // namespace zel
