// The frame of the access-control microcontroller: 0x5A, type, length, payload, and the sum of all those.
#pragma once

#include "lib/types.h"

namespace zel {

// A request and its reply have the same type. The link queues some more that nobody reads.
enum class PackType : u8 {
    Alarm = 1,
    Com2Data = 2,
    PortConfig = 3,
    Key = 4,
    CanData = 5,
    Card = 6,
    DoorLock = 7,
    Led = 11,
    Version = 12,
    HostShutdown = 13,
    CardWithKind = 14,
    IpReset = 15,
    ExtPower = 16,
    SerialExtend = 19,
    SetDevInfo = 21,
    DevInfo = 22,
    Reset = 24,
    PutCardData = 27,
    Password = 28,
    WiegandConfig = 29,
    LedColour = 31,
    Sync = 32,
    Module = 33,
    IccardEncryption = 34,
    SerialNumber = 39,
    FaultCode = 42,
    PowerState = 43,
    Finger = 64,
    SmartHome = 85,
    WiegandCard = 103,  // from the host, the card's status
    AdcValue = 105,
};

constexpr u32 numberOf(PackType type) { return static_cast<u32>(type); }

class McuDataPack {
public:
    static constexpr u8 kStart = 0x5A;
    static constexpr u32 kHeaderSize = 3;
    static constexpr u32 kOverhead = kHeaderSize + 1;
    static constexpr u32 kMaxPayload = 255;

    McuDataPack() = default;
    // The payload must fit.
    McuDataPack(PackType type, Bytes payload);

    [[nodiscard]] PackType type() const { return PackType{bytes_[kTypeOffset]}; }
    [[nodiscard]] u32 length() const { return bytes_[kLengthOffset]; }
    [[nodiscard]] Bytes payload() const { return Bytes(bytes_).subspan(kHeaderSize, length()); }
    [[nodiscard]] Bytes bytes() const { return Bytes(bytes_).first(length() + kOverhead); }
    [[nodiscard]] MutableBytes bytes() { return MutableBytes(bytes_).first(length() + kOverhead); }

private:
    friend class PackParser;

    static constexpr u32 kTypeOffset = 1;
    static constexpr u32 kLengthOffset = 2;

    [[nodiscard]] u8 checksum() const;

    std::array<u8, kMaxPayload + kOverhead> bytes_{};
};

// Finds frames in a stream. There is no escaping, and the byte that ends a bad frame does not start another.
class PackParser {
public:
    enum class Outcome { Nothing, Frame, TooLong, WrongSum };

    // A frame whose type is not accepted is given up at that byte.
    explicit PackParser(u32 maxPayload, bool (*accepts)(PackType) = nullptr)
        : maxPayload_(maxPayload), accepts_(accepts)
    {}

    Outcome feed(u8 byte);
    void restart() { filled_ = 0; }

    // The size of the next field: the payload's, or else 1.
    [[nodiscard]] u32 wanted() const;
    // What the last outcome spoke of, until the next byte.
    [[nodiscard]] const McuDataPack &pack() const { return pack_; }

private:
    Outcome finish(Outcome outcome);

    u32 maxPayload_;
    bool (*accepts_)(PackType);
    McuDataPack pack_;
    u32 filled_ = 0;
};

// Tells which bytes of a stream may be logged: all but those after the header of a password frame. It looks for that
// header everywhere, since noise or a pause can make the parser take a password for something else.
class PasswordFilter {
public:
    [[nodiscard]] bool passes(u8 byte);

private:
    std::array<u8, 2> lastTwo_{};
    u32 secretBytes_ = 0;
};

}  // namespace zel
