// The wireless microcontroller and its boot loader, which asks for its firmware packet by packet.
#pragma once

#include <map>
#include <numeric>

#include "tests/rig/rig.h"

namespace rig {

class WirelessMcu : public SerialModel {
public:
    // The layout is 'Z' 'V', count + 2, count, command, parameters, sum. Command 0x42 with one
    // zero byte gives 5a 56 03 01 42 00 f6.
    static Bytes frame(u8 command, const Bytes &parameters)
    {
        const u8 count = parameters.size();
        Bytes bytes = Bytes{'Z', 'V', static_cast<u8>(count + 2), count, command} + parameters;
        // Adds up in a u8, so the sum wraps at 256; it covers the header too.
        bytes.push_back(std::accumulate(bytes.begin(), bytes.end(), u8{0}));
        return bytes;
    }

    Bytes version = ascii("0123456789abcdefghiV1.00.00");
    u8 packetSize = 100;
    std::vector<u16> packetsToAsk;
    std::map<u8, Bytes> nextAnswer;  // by command; sent once, in place of the usual one

    Frames requests;
    Bytes flash;
    u32 upgradeBaud = 0;

    void onReceive(ByteView data) override
    {
        pending += data;
        // The third byte plus 4 is the whole length, 3 + 4 = 7 in the example above. Partial
        // frames wait for more data, and several in one delivery are answered in turn.
        while (pending.size() > 2 && pending.size() >= pending[2] + 4U) {
            const Bytes request = pending.slice(0, pending[2] + 4);
            pending = pending.slice(request.size());
            requests.push_back(request);
            const auto unusual = nextAnswer.extract(request[4]);
            send(unusual ? unusual.mapped() : answerTo(request));
        }
    }

private:
    Bytes answerTo(const Bytes &request)
    {
        switch (request[4]) {
        case 0x18:
            return frame(0x18, Bytes(12) + version);
        case 0x45:
            return frame(0x45, hex("00 00 01"));
        case 0x42:
            upgradeBaud = baud();
            // Lets a second upgrade ask for its packets from the start.
            asked = 0;
            return frame(0x42, hex("00")) + askNext();
        case 0x43:
            // Rebuilding the frame from its parameters checks header, lengths and sum in one
            // comparison.
            if (request != frame(0x43, request.slice(5, 9 + packetSize)))
                return frame(0x44, hex("00 00"));
            // Nine parameter bytes precede the data; packet 2 of 100 bytes lands at 200.
            flash.put((request[6] << 8 | request[7]) * packetSize, request.slice(14, packetSize));
            return askNext();
        default:
            return frame(request[4], hex("00"));
        }
    }

    Bytes askNext()
    {
        // Reached at once when no packets are listed.
        if (asked == packetsToAsk.size())
            return frame(0x44, hex("00 01"));
        return frame(0x43, Bytes(1) + be16(packetsToAsk[asked++]) + Bytes(4) + Bytes{packetSize});
    }

    Bytes pending;
    size_t asked = 0;
};

}  // namespace rig
