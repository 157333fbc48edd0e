// What the wireless microcontroller speaks.
#pragma once

#include "mcu/generic/mcu_frame.h"

namespace zel {

// 'Z', 'V', the body's length, the body, and the sum of all before it. The body is the number of parameters, a command
// and the parameters. Nothing is escaped.
class WirelessMcuFrame {
public:
    enum Command : u8 {
        EnterBoot = 0x15,
        Version = 0x18,
        StartUpgrade = 0x42,
        Packet = 0x43,
        UpgradeResult = 0x44,
        ChangeBaud = 0x45,
    };

    static constexpr std::array<u8, 2> kStart{'Z', 'V'};
    static constexpr u32 kLengthOffset = 2;
    static constexpr u32 kBodyOffset = 3;
    static constexpr u32 kCommandOffset = 4;
    static constexpr u32 kParametersOffset = 5;

    // Parameters and data are at most 250 bytes together.
    WirelessMcuFrame(Command command, Bytes parameters, Bytes data = {})
        : size_(kParametersOffset + parameters.size() + data.size())
    {
        bytes_[kLengthOffset] = size_ - kBodyOffset;
        bytes_[kBodyOffset] = size_ - kParametersOffset;
        bytes_[kCommandOffset] = command;
        std::ranges::copy(data, std::ranges::copy(parameters, &bytes_[kParametersOffset]).out);
        bytes_[size_] = byteSum(bytes());
        ++size_;
    }

    [[nodiscard]] Bytes bytes() const { return std::span(bytes_).first(size_); }

private:
    std::array<u8, 256> bytes_{kStart[0], kStart[1]};
    u32 size_;
};

}  // namespace zel
