// What the generic microcontroller does on either link: commands, keep-alive and firmware upload.
#include "mcu/generic/generic_mcu.h"

#include "lib/list.h"

namespace zel {
namespace {

using enum McuCommand;

constexpr McuCommand kAnsweredCommands[] = {
    ReadTemperature, ReadVersion, ReadBattery, ReadShutdownFlag, ReadAlarm, ReadResetStatus, ReadKey,
};

constexpr u32 kKeepAlivePeriodMs = 11000;
constexpr u32 kKeepAlivePauseMs = 1000;
constexpr u32 kToleratedFeedFailures = 3;
constexpr u32 kBootLoaderStartMs = 2000;
constexpr u32 kMaxDebugNumbers = 16;

// The low bytes of the first line's numbers. Nothing when it holds anything else.
std::optional<Bytes> parseNumbers(std::string_view text, MutableBytes numbers)
{
    CommandLine line(head(text, text.find('\n')));
    u32 count = 0;
    while (!line.atEnd() && count < numbers.size()) {
        CommandLine word(line.word());
        if (word.text().starts_with("-t"))  // the class's choice of this link
            continue;
        const std::optional<s32> number = word.decimal();
        if (!number || !word.atEnd())
            return std::nullopt;
        numbers[count++] = byteOf(*number, 0);
    }
    return numbers.first(count);
}

}  // namespace

bool GenericMcu::isAnswered(McuCommand command) { return contains(kAnsweredCommands, command); }

int GenericMcu::send(McuCommand command, u32 channel, Bytes data, Replies replies, Site site)
{
    if (data.size() > McuCmdFrame::kMaxData)
        return -1;

    // Tested under the lock, so that no command that was waiting for it follows the start of an upload.
    const Lock lock(hRwMutex);
    if (upgrading && command != UpgradeStart) {
        ZEL_WARN_AT(site, "update running, forbid send cmd.");
        return -1;
    }
    return exchange(McuCmdFrame(command, byteOf(channel, 0), data), replies);
}

GenericMcu::Readings GenericMcu::readings() const
{
    const Lock lock(hLock);
    return readings_;
}

void GenericMcu::fileCommonReply(u8 reply, Bytes values)
{
    const Lock lock(hLock);
    switch (reply) {
    case replyTo(ReadTemperature):
        readings_.temperature = static_cast<s8>(values[1]);  // NOLINT(bugprone-signed-char-misuse): it is a number
        break;
    case replyTo(ReadAlarm):
        readings_.alarms = values[0];
        break;
    case replyTo(ReadResetStatus):
        ZEL_INFO("read mcu reset dsp status:0x%02x", values[1]);
        break;
    default:
        ZEL_INFO("unkonw cmd %d", reply);
    }
}

int GenericMcu::readTemp(TempValue &value, Site site)
{
    if (send(ReadTemperature, value.portId, {}, Replies::Quiet, site) != 0)
        return ZEL_FAIL_AT(site, "Fail to readTemp");
    value.degrees = readings().temperature;
    value.fraction = 0;
    return 0;
}

int GenericMcu::readAlarm(MutableBytes bits, Site site)
{
    if (send(ReadAlarm, 0, {}, Replies::Quiet, site) != 0)
        return ZEL_FAIL_AT(site, "Fail to readAlarm");
    bits.front() = readings().alarms;
    return 1;
}

int GenericMcu::readVersion(MutableBytes version, u32 length, Site site)
{
    const int result = send(ReadVersion, 0, {}, Replies::Quiet, site);
    const Lock lock(hLock);
    if (result != 0) {
        ZEL_WARN_AT(site, "send cmd %d fail", static_cast<int>(ReadVersion));
        readings_.version = {};
    }
    std::copy_n(readings_.version.begin(), length, version.begin());
    return result;
}

void GenericMcu::logResetStatus(Site site)
{
    if (send(ReadResetStatus, 0, {}, Replies::Quiet, site) != 0)
        ZEL_ERROR_AT(site, "send cmd %d fail", static_cast<int>(ReadResetStatus));
}

int GenericMcu::runDebugCommand(CommandLine line, Site site)
{
    std::array<u8, kMaxDebugNumbers> storage{};
    const Bytes numbers = parseNumbers(line.text(), storage).value_or(Bytes{});
    if (numbers.size() < 2)
        return ZEL_FAIL_AT(site, "param must >= 2, <cmd> <chanl> [Data...]");

    const int result = send(McuCommand{numbers[0]}, numbers[1], numbers.subspan(2), Replies::Shown, site);
    if (result != 0)
        ZEL_ERROR_AT(site, "send cmd %d fail", numbers[0]);
    return result;
}

int GenericMcu::startUpload(u32 channel, Site site)
{
    upgrading = true;
    const int result = send(UpgradeStart, channel, {}, Replies::Quiet, site);
    if (result != 0)
        ZEL_ERROR_AT(site, "mcu update start err!");
    blockNumber_ = XmodemBlock::kFirstNumber;
    JOQ_msleep(kBootLoaderStartMs);
    return result;
}

int GenericMcu::upload(Bytes image, Site site)
{
    while (!image.empty()) {
        const Bytes piece = atMost(image, XmodemBlock::kDataSize);
        const XmodemBlock block(blockNumber_, piece);
        const Lock lock(hRwMutex);
        if (const int result = sendBlock(bytesOf(block)); result != 0) {
            ZEL_ERROR_AT(site, "fail to write frame");
            upgrading = false;
            return result;
        }
        blockNumber_ = XmodemBlock::numberAfter(blockNumber_);
        image = image.subspan(piece.size());
    }
    return 0;
}

void GenericMcu::keepAlive(const char *pauseNote, Site site)
{
    u32 failures = 0;
    while (!JOQ_thrShouldStop()) {
        if (upgrading) {
            if (pauseNote)
                ZEL_INFO("%s", pauseNote);
            JOQ_msleep(kKeepAlivePauseMs);
            continue;
        }
        if (send(KeepAlive, 0, {}, Replies::Quiet, site) == 0) {
            failures = 0;
        } else {
            ZEL_WARN_AT(site, "mcu feed wdt err!");
            if (++failures > kToleratedFeedFailures)
                return ZEL_ERROR_AT(site, "mcu die!");
        }
        JOQ_msleep(kKeepAlivePeriodMs);
    }
}

}  // namespace zel
