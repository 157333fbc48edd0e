// The generic auxiliary microcontroller.
#include "tests/chips/generic_mcu.h"

#include <numeric>

namespace rig {
namespace {

// Checks frames and boot-loader blocks, records them and returns the answer, leaving its delivery
// to the wire classes. Over I2C the answer waits in pending for the next read. The serial class
// first cuts its input into units, then sends each answer after the latency. Command 12 opens the
// boot loader, which changes how serial input is cut.
constexpr size_t kBlockSize = 132;

u8 sumOf(const Bytes &bytes) { return std::accumulate(bytes.begin(), bytes.end(), 0U) % 256; }

}  // namespace

Bytes McuFirmware::frame(const Bytes &body)
{
    const Bytes summed = hex("5a") + be16(body.size()) + body;
    return summed + Bytes{sumOf(summed), 0xAA};
}

// Taking nextAnswer also empties it, so it replaces one answer only. An empty value still counts
// as set and results in silence.
Bytes McuFirmware::answerWith(const Bytes &answer) { return std::exchange(nextAnswer, std::nullopt).value_or(answer); }

Bytes McuFirmware::onFrame(const Bytes &request)
{
    // Five bytes surround the body. Rebuilding the frame from the body checks start, length, sum
    // and end in one comparison.
    if (request.size() < 7 || request != frame(request.slice(3, request.size() - 5)))
        return {};

    const u8 command = request[3];
    if (command == 15) {
        feeds.push_back(now());
        return {};
    }
    requests.push_back(request);
    if (command == 12) {
        image.clear();
        blockNumbers.clear();
    }
    inBootLoader = command == 12 || (inBootLoader && command != 20);
    if (!answers.contains(command))
        return {};
    return answerWith(frame(Bytes{static_cast<u8>(command + 0x80)} + answers[command]));
}

Bytes McuFirmware::onBlock(const Bytes &block)
{
    // Numbers run from 1 to 255 and then return to 1, skipping 0. The third byte must be the
    // complement, such as 254 for block 1.
    const u8 expected = blockNumbers.size() % 255 + 1;
    const Bytes data = block.slice(3, 128);
    if (block[1] != expected || block[2] != 255 - expected || block[131] != sumOf(data))
        return answerWith(hex("15"));
    blockNumbers.push_back(expected);
    image += data;
    return answerWith(hex("06"));
}

bool I2cMcu::onWrite(ByteView data)
{
    pending = data.size() == kBlockSize && data[0] == 0x01 ? onBlock(data) : onFrame(data);
    return true;
}

bool I2cMcu::onRead(std::span<u8> data)
{
    std::copy_n(pending.begin(), std::min(pending.size(), data.size()), data.begin());
    pending.clear();
    return true;
}

// Of the frame, block or stray byte that the input begins with.
size_t SerialMcu::unitLength() const
{
    // With fewer than three bytes the length is still unknown, and asking for 3 makes the caller
    // wait.
    if (input[0] == 0x5A)
        return input.size() < 3 ? 3 : input[2] + 5;
    return inBootLoader && input[0] == 0x01 ? kBlockSize : 1;
}

void SerialMcu::onReceive(ByteView data)
{
    input += data;
    while (!input.empty() && input.size() >= unitLength()) {
        const Bytes unit = input.slice(0, unitLength());
        input = input.slice(unit.size());
        if (unit[0] == 0x04)
            inBootLoader = false;
        const Bytes answer = unit[0] == 0x01 && unit.size() == kBlockSize ? onBlock(unit) : onFrame(unit);
        if (!answer.empty())
            after(latency, [this, answer] { send(answer); });
    }
}

}  // namespace rig
