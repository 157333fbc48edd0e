// The generic auxiliary microcontroller, on I2C and on a serial line.
#pragma once

#include <map>

#include "tests/rig/rig.h"

namespace rig {

// What it does whichever wire it is on.
class McuFirmware {
public:
    static Bytes frame(const Bytes &body);  // with start, length, sum and end

    // The values that it answers each command with.
    std::map<u8, Bytes> answers{
        {1, hex("00 19")},  {19, hex("02 07")}, {33, hex("01 50")}, {34, hex("00")},          {41, hex("00")},
        {47, hex("00 03")}, {48, hex("00 01")}, {49, hex("00")},    {52, hex("34 12 00 00")},
    };
    std::optional<Bytes> nextAnswer;  // goes on the wire once, in place of an answer or a block's; empty for none

    std::vector<Time> feeds;  // of its watchdog
    Frames requests;          // all the others, whole
    bool inBootLoader = false;
    Bytes image;  // of the blocks that were sound and in sequence
    Bytes blockNumbers;

protected:
    Bytes onFrame(const Bytes &request);
    Bytes onBlock(const Bytes &block);

private:
    Bytes answerWith(const Bytes &answer);
};

class I2cMcu : public I2cModel, public McuFirmware {
public:
    static constexpr u32 kAddress = 0x2A;

    bool onWrite(ByteView data) override;
    bool onRead(std::span<u8> data) override;

private:
    Bytes pending;
};

class SerialMcu : public SerialModel, public McuFirmware {
public:
    void onReceive(ByteView data) override;

    Duration latency = 2ms;

private:
    [[nodiscard]] size_t unitLength() const;

    Bytes input;
};

}  // namespace rig
