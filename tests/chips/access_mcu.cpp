// The access-control microcontroller.
#include "tests/chips/access_mcu.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace rig {

// Rebuilds frames from a byte stream and answers the valid ones through the virtual emit,
// whichever wire is in use. On SPI the answers queue in unsent, and each clocked byte takes one
// out. A deselect parses what the host sent first, so a fresh answer keeps the ready pin low.
Bytes AccessFirmware::frame(u8 type, const Bytes &payload)
{
    Bytes bytes = Bytes{0x5A, type, static_cast<u8>(payload.size())} + payload;
    bytes.push_back(std::accumulate(bytes.begin(), bytes.end(), 0));
    return bytes;
}

Frames AccessFirmware::takeRequests()
{
    const Lock lock;
    return std::exchange(requests, {});
}

void AccessFirmware::hear(ByteView bytes)
{
    heard += bytes;
    for (;;) {
        heard.erase(heard.begin(), std::find(heard.begin(), heard.end(), 0x5A));
        // Start, type, length and sum add four bytes to the payload, so a length of 2 waits for 6
        // bytes. A partial frame stays in heard.
        if (heard.size() < 3 || heard.size() < heard[2] + 4U)
            return;
        const Bytes request = heard.slice(0, heard[2] + 4);
        heard = heard.slice(request.size());
        if (request != frame(request[1], request.slice(3, request[2])))
            continue;
        requests.push_back(request);
        for (const Bytes &payload : answers[request[1]])
            say(request[1], payload);
    }
}

void SpiAccessMcu::hold(const Bytes &bytes)
{
    const Lock lock;
    unsent.insert(unsent.end(), bytes.begin(), bytes.end());
}

void SpiAccessMcu::emit(const Bytes &bytes)
{
    const Lock lock;
    hold(bytes);
    ready.drive(false);
}

u8 SpiAccessMcu::onByte(ByteView)
{
    if (unsent.empty())
        return 0;
    const u8 byte = unsent.front();
    unsent.pop_front();
    return byte;
}

void SpiAccessMcu::onDeselect(ByteView sent)
{
    hear(sent);
    if (unsent.empty() && !stuck)
        ready.drive(true);
}

}  // namespace rig
