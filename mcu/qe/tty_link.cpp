// Carries frames to and from the access-control microcontroller over a serial line.
#include "mcu/qe/tty_link.h"

#include <cerrno>

#include "core/zel_tib.h"
#include "lib/byte_order.h"
#include "lib/hex_text.h"
#include "lib/list.h"

namespace zel {
namespace {

using enum PackType;

constexpr u32 kResetMs = 100;
constexpr u8 kResetRequest = 1;

constexpr u32 kReadPollMs = 10;
constexpr u32 kReadTimeoutMs = 200;
constexpr int kNothingRead = -2;
constexpr u32 kErrorPauseMs = 100;
constexpr u32 kWriteFailures = 3;

constexpr u32 kPromptTries = 5;
constexpr u32 kPromptPollMs = 20;

// clang-format off
constexpr QueueLayout kQueues[] = {
    {Alarm, 128},       {Key, 128},         {Card, 128},         {Version, 128},  {CardWithKind, 128}, {Password, 128},
    {PutCardData, 128}, {WiegandCard, 128}, {SerialNumber, 128}, {Module, 1024},  {Finger, 4096},
    {Com2Data, 4096, QueueKind::Stream},
    // Nobody reads these.
    {PortConfig, 128},  {PackType{8}, 128}, {PackType{9}, 128},  {PackType{10}, 128},
};
// clang-format on

// This link's pins are its own, whichever module has claimed them before.
void takeOverMux(u32 pin)
{
    if (pin != VEM_GPIO_NONE)
        VEM_pinmuxPutPin(pin);
}

bool takeOverOutput(Pin &pin, Gpio gpio, Site site = {})
{
    VEM_gpioPutPin(gpio.pin());
    if (!pin.claimOutput(gpio))
        ZEL_ERROR_AT(site, "VEM_gpioGetPin failed !");
    return pin.claimed();
}

// Out of line, since the text is large.
[[gnu::noinline]] void logBytes(const char *direction, Bytes bytes)
{
    ZEL_INFO("MCUUARTQE %s: %s.", direction, HexText<QeTtyLink::kMaxFrame>(bytes).text());
}

}  // namespace

// ---- Opening ----

int QeTtyLink::MCUUARTQE_pinInit(const McuInterfaceCfg &cfg)
{
    const McuUartCfg &uart = cfg.uart;
    takeOverMux(uart.muxPinB);
    takeOverMux(uart.muxPinA);
    if (!pins_.claim({uart.muxPinB, uart.muxValueB}, {uart.muxPinA, uart.muxValueA}))
        return -1;

    if (const Gpio direction(uart.transceiverPin); uart.transceiverMode != 0 && direction.present()) {
        if (!takeOverOutput(direction_, direction))
            return -1;
        direction_.set(0);
    }
    if (const Gpio reset(cfg.powerGpio); reset.present()) {
        if (!takeOverOutput(reset_, reset))
            return -1;
        reset_.pulse(inverse(cfg.powerLevel), kResetMs);
        JOQ_msleep(kResetMs);
    }
    return 0;
}

int QeTtyLink::MCUUARTQE_uartCfg(const ZelSerialLine &line)
{
    if (!tty_.open({"ttyS"}, line.number))
        return ZEL_FAIL("open %s error", tty_.path());
    ZEL_INFO("open %s ok", tty_.path());
    return tty_.configure(line, Tty::OtherControlFlags::Clear) ? 0 : -1;
}

int QeTtyLink::MCUUARTQE_open(const McuInterfaceCfg &cfg)
{
    if (!queues.createLock())
        return ZEL_FAIL("Create hFifoLock failed !");
    if (!hRWLock_.create())
        return ZEL_FAIL("Create hRWLock failed !");
    if (MCUUARTQE_pinInit(cfg) != 0)
        return ZEL_FAIL("MCUUART_pinInit failed !");
    if (MCUUARTQE_uartCfg(cfg.uart.line) != 0)
        return ZEL_FAIL("MCUUART_uartCfg failed !");
    if (!queues.allocate(kQueues))
        return ZEL_FAIL("can not alloc fifo...");
    if (!thread_.start("zelMcuUartQe", callback<&QeTtyLink::MCUUARTQE_recvThr>(*this)))
        return ZEL_FAIL("Fail to create  mcu uart run thread!");

    sendByte(Reset, kResetRequest);
    ZEL_INFO("resetMcu");
    ZEL_INFO("MCU uart init ok!");
    return 0;
}

// ---- The line ----

// Nothing when it is not this reader's turn: during an upgrade, what comes in is the application's.
std::optional<int> QeTtyLink::readOnce(MutableBytes bytes, Reader reader)
{
    const Lock lock(hRWLock_);
    if (reader == Reader::Thread && (upgrading_ || JOQ_thrShouldStop()))
        return std::nullopt;
    return tty_.readSome(bytes);
}

int QeTtyLink::writeOnce(Bytes bytes)
{
    const Lock lock(hRWLock_);
    return tty_.writeSome(bytes);
}

// The number of bytes when there are any; else kNothingRead, or -1 after an error.
int QeTtyLink::MCUUARTQE_read(MutableBytes bytes, Reader reader)
{
    u32 filled = 0;
    int failure = kNothingRead;
    for (u32 sleptMs = 0; filled < bytes.size();) {
        const std::optional<int> count = readOnce(bytes.subspan(filled), reader);
        if (!count || (*count == 0 && sleptMs >= kReadTimeoutMs))
            break;
        if (*count < 0) {
            ZEL_tibWrite(kTibRead);
            failure = ZEL_FAIL("kernel_read fail, ret=%d", *count);
            JOQ_msleep(kErrorPauseMs);
            break;
        }
        filled += *count;
        if (*count == 0) {
            JOQ_msleep(kReadPollMs);
            sleptMs += kReadPollMs;
        }
    }
    return filled > 0 ? static_cast<int>(filled) : failure;
}

int QeTtyLink::MCUUARTQE_write(Bytes bytes)
{
    if (sendDebug)
        logBytes("tx", bytes);
    for (u32 failures = 0; !bytes.empty();) {
        const int count = writeOnce(bytes);
        if (count > 0) {
            bytes = bytes.subspan(count);
        } else if (++failures == kWriteFailures) {
            ZEL_tibWrite(kTibWrite);
            return count < 0 ? count : -EAGAIN;
        } else if (count == 0) {
            JOQ_msleep(kErrorPauseMs);
        }
    }
    return 0;
}

int QeTtyLink::sendCmd(PackType type, Bytes payload)
{
    constexpr Site kSite = "MCUUARTQE_sendCmd";
    if (upgrading_) {
        ZEL_WARN_AT(kSite, "updateing");
        return -1;
    }
    if (payload.size() > kMaxPayload)
        return refuseLength(payload.size());
    const int result = MCUUARTQE_write(McuDataPack(type, payload).bytes());
    if (result != 0)
        ZEL_ERROR_AT(kSite, "MCUUARTQE_rawWrite failed!");
    return result;
}

// ---- Raw access and firmware ----

int QeTtyLink::MCUUARTQE_rawRead(u32, MutableBytes bytes) { return MCUUARTQE_read(bytes, Reader::Application); }

int QeTtyLink::MCUUARTQE_rawWrite(u32, Bytes bytes)
{
    for (u32 done = 0; done < bytes.size(); done += kMaxFrame) {
        if (MCUUARTQE_write(atMost(bytes.subspan(done), kMaxFrame)) != 0) {
            upgrading_ = false;
            return ZEL_FAIL("fail to write frame");
        }
    }
    return bytes.size();
}

int QeTtyLink::MCUUARTQE_lcdUpdate(Bytes bytes) { return upgrading_ ? 0 : MCUUARTQE_rawWrite(0, bytes); }

int QeTtyLink::MCUUARTQE_upgradeStart(u32)
{
    const Lock lock(hRWLock_);
    upgrading_ = true;
    ZEL_INFO("MCUUARTQE update begin!");
    return 0;
}

int QeTtyLink::MCUUARTQE_upgradeEnd()
{
    endUpgrade();
    ZEL_INFO("MCUUARTQE update end!");
    return 0;
}

// ---- Messages ----

void QeTtyLink::MCUUARTQE_recvThr()
{
    while (!JOQ_thrShouldStop()) {
        receiveField();
        if (upgrading_)  // only briefly, since the first request after an upgrade has 100 ms for its reply
            JOQ_msleep(kReadPollMs);
    }
}

void QeTtyLink::receiveField()
{
    std::array<u8, kMaxPayload> storage{};
    const MutableBytes field = std::span(storage).first(parser_.wanted());
    const u32 count = std::max(MCUUARTQE_read(field, Reader::Thread), 0);
    dumpReceived(field.first(count));
    if (count < field.size())
        return parser_.restart();

    for (const u8 byte : field) {
        const PackParser::Outcome outcome = parser_.feed(byte);
        if (outcome == PackParser::Outcome::Frame)
            dispatch(parser_.pack());
        else if (outcome == PackParser::Outcome::TooLong)
            ZEL_ERROR("uart mcu rx too long(%u)!", byte);
        else if (outcome == PackParser::Outcome::WrongSum)
            ZEL_ERROR("uart mcu rx check sum wrong!");
    }
}

// The filter sees every byte, because the dump may be switched on in the middle of a password.
void QeTtyLink::dumpReceived(Bytes bytes)
{
    std::array<u8, kMaxPayload> shown{};
    u32 count = 0;
    for (const u8 byte : bytes) {
        if (passwordFilter_.passes(byte))
            shown[count++] = byte;
    }
    if (receiveDebug && count > 0)
        logBytes("rx", Bytes(shown).first(count));
}

void QeTtyLink::dispatch(const McuDataPack &pack)
{
    if (pack.type() == IccardEncryption)
        return answerEncryptionRequest(pack.payload());
    if (pack.type() == FaultCode) {
        if (pack.length() >= sizeof(u32))
            ZEL_tibWrite(loadLe32(pack.payload()));
        return;
    }
    const MessageQueues::Filed filed = queues.file(pack);
    if (filed == MessageQueues::Filed::NoQueue)
        ZEL_WARN("cmd not register(0x%x)!", numberOf(pack.type()));
    else if (filed == MessageQueues::Filed::Overflow)
        ZEL_BARE_WARN("FIFO full, MSG_TYPE:0x%x", numberOf(pack.type()));
}

int QeTtyLink::take(PackType type, MutableBytes buffer)
{
    const std::optional<u32> length = queues.takeRecord(type, buffer);
    return length && *length <= buffer.size() ? static_cast<int>(*length) : -1;
}

bool QeTtyLink::awaitPromptReply(PackType type, MutableBytes buffer, u32 length)
{
    for (u32 tries = 0; tries < kPromptTries; ++tries) {
        JOQ_msleep(kPromptPollMs);
        if (std::cmp_equal(take(type, buffer), length))
            return true;
    }
    return false;
}

int QeTtyLink::getSoftwareVer(QeLink::Version &version)
{
    if (const int result = requestVersion(); result != 0)
        return result;
    return awaitPromptReply(PackType::Version, version, version.size()) ? 0 : -1;
}

}  // namespace zel
