// The proc commands of the access-control microcontroller on a serial line.
#include "mcu/qe/tty_link.h"

namespace zel {
namespace {

constexpr u32 kShortestSend = 4;
constexpr u32 kMaxSendBytes = 64;
constexpr u32 kRoundsPosition = 3;
constexpr u32 kVersionTimeoutMs = 150;

constexpr std::string_view kSerialNumber =
#include "mcu/qe/data/serial_number.inc"
    ;
static_assert(kSerialNumber.size() == 16);
constexpr u32 kSerialReplyLength = 2;

constexpr const char *kHelp[] = {
    // clang-format off
    "**********Finger cmd************",
    "| -h : for help                |",
    "| -o : for open send debug     |",
    "| -c : for close send debug    |",
    "| -r : for open/close rcv debug|",
    "| -s : for send data           |",
    "| -n : for set SN              |",
    "********************************",
    // clang-format on
};

// The setting commands fail when the microcontroller did not get or take what they set.
int MCUUARTQE_procSend(QeTtyLink &link, CommandLine line)
{
    if (line.text().size() < kShortestSend) {
        ZEL_INFO("too short.");
        return 0;
    }

    std::array<u8, kMaxSendBytes> bytes{};
    u32 count = 0;
    for (; count < bytes.size() && line.letter() == ' '; ++count) {
        const std::optional<u32> value = line.hex();
        if (!value)
            break;
        bytes[count] = static_cast<u8>(*value);
        ZEL_INFO("buf[%u] = 0x%x", count, bytes[count]);
    }
    if (count > 0 && link.MCUUARTQE_write(Bytes(bytes).first(count)) != 0)
        return ZEL_FAIL("uart mcu proc send failed!");
    return 0;
}

int setSerialNumber(QeTtyLink &link)
{
    std::array<u8, 32> reply{};
    if (link.sendCmd(PackType::SerialNumber, bytesOfAll(std::span(kSerialNumber))) == 0 &&
        link.awaitPromptReply(PackType::SerialNumber, reply, kSerialReplyLength) && reply[1] == 0) {
        ZEL_INFO("setSN OK.");
        return 0;
    }
    ZEL_INFO("setSN fail.");
    return -1;
}

void MCUUARTQE_procTest(QeTtyLink &link, std::string_view text)
{
    VersionTest test;
    if (!test.start(text, kRoundsPosition))
        return;
    while (test.goesOn()) {
        if (link.requestVersion() != 0)
            return ZEL_ERROR("send Fail to getSoftwareVer");
        QeLink::Version version{};
        const bool answered = link.awaitVersion(version, kVersionTimeoutMs) == 0;
        if (answered)
            logVersion(version);
        test.count(answered);
    }
    test.report();
}

}  // namespace

int MCUUARTQE_procWrite(QeTtyLink &link, CommandLine line)
{
    switch (line.option()) {
    case 'c':
        link.sendDebug = false;
        ZEL_INFO("uart mcu tx debug is off.");
        break;
    case 'o':
        link.sendDebug = true;
        ZEL_INFO("uart mcu tx debug is on.");
        break;
    case 'r':
        link.receiveDebug = !link.receiveDebug;
        ZEL_INFO("uart mcu rx debug is %d.", link.receiveDebug.load());
        break;
    case 's':
        return MCUUARTQE_procSend(link, line);
    case 'n':
        return setSerialNumber(link);
    case 'p':
        MCUUARTQE_procTest(link, line.text());
        break;
    default:
        for (const char *help : kHelp)
            ZEL_INFO("%s", help);
    }
    return 0;
}

}  // namespace zel
