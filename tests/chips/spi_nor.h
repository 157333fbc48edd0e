// A serial NOR flash: programming only clears bits and wraps in its page, needs write enable, and takes time.
#pragma once

#include <map>

#include "tests/rig/rig.h"

namespace rig {

class SpiNor : public SpiModel {
public:
    explicit SpiNor(Bytes id = hex("01 20 18 4d")) : id(std::move(id)) {}

    [[nodiscard]] Bytes contents(u32 address, u32 length) const;
    void store(u32 address, ByteView data);

    u8 onByte(ByteView sent) override;
    void onDeselect(ByteView sent) override;

    bool fourByteMode = false;
    bool writeEnabled = false;
    bool status2Locked = false;
    u8 status2 = 0;
    Time busyUntil{};

private:
    static constexpr u32 kSectorSize = 0x10000;

    [[nodiscard]] size_t headerLength(u8 command) const;
    [[nodiscard]] u32 addressIn(ByteView sent) const;
    [[nodiscard]] u8 byteAt(u32 address) const;
    u8 &cell(u32 address);
    bool startWrite(Duration duration);

    Bytes id;
    bool busy = false;             // as the present command began
    std::map<u32, Bytes> sectors;  // those that are not blank
};

}  // namespace rig
