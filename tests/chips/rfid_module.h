// The RFID reader module on SPI. It holds its pin high while it has blocks, and gives one for each read.
#pragma once

#include <deque>
#include <utility>

#include "tests/rig/rig.h"

namespace rig {

// Queues framed blocks and tells reads from requests by the first byte sent: zero reads the front
// block, anything else is a request. A request is recorded on deselect, and its answer goes
// through emit 2 ms later. Each change of the queue drives the ready pin again.
class RfidModule : public SpiModel {
public:
    explicit RfidModule(u32 readyPin) : ready(readyPin) {}

    static Bytes frame(u8 command, const Bytes &data)
    {
        // The length counts itself, the seven fixed bytes, the command and the data: eight bytes
        // of data give 18, or 00 12.
        const Bytes counted = be16(10 + data.size()) + hex("00 11 22 33 44 55 00") + Bytes{command} + data;
        u16 crc = 0xFFFF;
        for (const u8 byte : counted) {
            u8 x = crc >> 8 ^ byte;
            x ^= x >> 4;
            crc = crc << 8 ^ x << 12 ^ x << 5 ^ x;
        }
        return hex("aa aa") + counted + be16(crc);
    }

    void emit(const Frames &more)
    {
        const Lock lock;
        blocks.insert(blocks.end(), more.begin(), more.end());
        ready.drive(!blocks.empty());
    }

    u8 onByte(ByteView sent) override
    {
        const bool has = sent.front() == 0 && !blocks.empty() && sent.size() <= blocks.front().size();
        return has ? blocks.front()[sent.size() - 1] : 0;
    }

    void onDeselect(ByteView sent) override
    {
        if (sent.front() != 0) {
            requests.emplace_back(sent);
            // The answer is chosen now, so nextAnswer goes to this request even if another comes
            // within the 2 ms.
            after(2ms, [this, answer = answerTo(sent)] { emit(answer); });
        } else if (!blocks.empty() && !repeats) {
            // One read uses up the block, even if it stopped short of the end.
            blocks.pop_front();
            ready.drive(!blocks.empty());
        }
    }

    std::optional<Frames> nextAnswer;  // once, in place of its own
    bool repeats = false;              // it sends its first block for ever
    Frames requests;

private:
    Frames answerTo(ByteView request)
    {
        if (nextAnswer)
            return *std::exchange(nextAnswer, std::nullopt);
        // Two bytes of aa, two of length and seven more put the command at index 11.
        switch (request.size() > 11 ? request[11] : 0) {
        case 0x0A:
            return {frame(0x8A, ascii("RFID 1.2"))};
        case 0x15:
            return {frame(0x98, hex("00 00")), frame(0x95, hex("00 00 03")), frame(0x95, hex("00 00 04"))};
        case 0x60:
        case 0x61:
        case 0x62:
            return {frame(0xE1, hex("01 00"))};
        default:
            return {frame(0x98, hex("00 00"))};
        }
    }

    Pin ready;
    std::deque<Bytes> blocks;
};

}  // namespace rig
