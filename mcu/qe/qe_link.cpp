// The operations that both links to the access-control microcontroller have.
#include "mcu/qe/qe_link.h"

#include "lib/byte_order.h"
#include "lib/deadline.h"
#include "lib/list.h"

namespace zel {
namespace {

constexpr u32 kReplyPollMs = 10;

constexpr u32 kLastCardKind = 1;
constexpr u32 kUnknownCardKind = 3;
constexpr int kPlainCardLengths[] = {4, 10};

constexpr u32 kPasswordLengthOffset = 1;
constexpr u32 kPasswordOffset = 2;
constexpr u8 kInvalidPasswordLength = 255;

constexpr u32 kWiegandMaxRequest = 10;
constexpr u8 kLastWiegandFormat = 2;
constexpr u32 kWiegandTimeoutMs = 1000;
constexpr int kWiegandResults[] = {0, -2, -1};  // by the reply's status

constexpr u8 kEncryptionSetting = 1;
constexpr u32 kResendEncryptionFlag = ~0U;

constexpr u8 kLastLedState = 3;
constexpr u8 kFullIntensity = 255;

constexpr u32 kMaxRoundDigits = 6;

void logWiegand(const char *what, Bytes bytes)
{
    std::array<u8, 8> b{};
    std::ranges::copy(atMost(bytes, b.size()), b.begin());
    ZEL_INFO("Wiegand %s len:%d buf:0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x", what, bytes.size(), b[0], b[1], b[2],
             b[3], b[4], b[5], b[6], b[7]);
}

}  // namespace

int QeLink::refuseLength(u32 length)
{
    ZEL_INFO("data too long(%u)!", length);
    return -1;
}

// It sleeps after a success too, which spaces the requests of a caller in a loop.
int QeLink::awaitReply(PackType type, MutableBytes buffer, u32 minLength, u32 timeoutMs)
{
    const Deadline deadline(timeoutMs);
    int length = 0;
    do {
        length = take(type, buffer);
        JOQ_msleep(kReplyPollMs);
    } while (std::cmp_less(length, minLength) && !deadline.passed());
    return length;
}

// ---- The firmware's version ----

int QeLink::awaitVersion(Version &version, u32 timeoutMs, Site site)
{
    const int length = awaitReply(PackType::Version, version, version.size(), timeoutMs);
    return std::cmp_equal(length, version.size()) ? 0 : ZEL_FAIL_AT(site, "getSoftwareVer Err,len=%d", length);
}

int QeLink::getMcuVertion(MutableBytes version)
{
    if (version.size() < version_.size())
        return -1;
    int result = 0;
    if (version_ == Version{}) {
        Version answer{};
        result = getSoftwareVer(answer);
        if (result == 0)
            version_ = answer;
    }
    std::ranges::copy(version_, version.begin());
    return result;
}

void QeLink::endUpgrade()
{
    upgrading_ = false;
    version_ = {};
}

// ---- Keys, cards and the keypad ----

int QeLink::getKey(McuKeyInfo &key)
{
    std::array<u8, 2> event{};
    if (std::cmp_not_equal(take(PackType::Key, event), event.size()))
        return -1;
    key = {.code = event[0], .state = event[1]};
    ZEL_INFO("Get key code:0x%02x,state:0x%02x", key.code, key.state);
    return 0;
}

int QeLink::readCard(MutableBytes number, u32 &kind)
{
    if (const int length = take(PackType::CardWithKind, number); length > 0) {
        const MutableBytes record = number.first(length);
        kind = record[0] <= kLastCardKind ? record[0] : kUnknownCardKind;
        std::ranges::copy(record.subspan(1), record.begin());
        record.back() = 0;
        return length - 1;
    }
    const int length = take(PackType::Card, number);
    kind = contains(kPlainCardLengths, length) ? 0 : kUnknownCardKind;
    return length;
}

int QeLink::readPassword(MutableBytes buffer, u32 &length)
{
    std::array<u8, kPasswordOffset + kInvalidPasswordLength> record{};  // so any stated length lies inside
    if (take(PackType::Password, record) <= 0)
        return -1;
    length = record[kPasswordLengthOffset];
    if (length == kInvalidPasswordLength)
        return ZEL_FAIL(" len = %d too long", length);
    std::copy_n(&record[kPasswordOffset], length, buffer.begin());
    return 0;
}

int QeLink::setCardStatus(u32 status) { return sendByte(PackType::WiegandCard, byteOf(status, 0)); }

int QeLink::sendEncryptionFlag()
{
    return sendCmd(PackType::IccardEncryption, std::array{kEncryptionSetting, encryptionFlag_.load()});
}

int QeLink::setIccardEncrpt(u32 flag)
{
    if (flag != kResendEncryptionFlag)
        encryptionFlag_ = byteOf(flag, 0);
    return sendEncryptionFlag();
}

void QeLink::answerEncryptionRequest(Bytes request)
{
    if (!request.empty() && request[0] == kEncryptionSetting)
        sendEncryptionFlag();
}

// ---- The Wiegand output ----

int QeLink::setWiegandConfig(Bytes config)
{
    logWiegand("config", config);
    return sendCmd(PackType::WiegandConfig, config);
}

int QeLink::putCardNo(Bytes request)
{
    if (request.size() > kWiegandMaxRequest || (!request.empty() && request[0] > kLastWiegandFormat))
        return -1;
    logWiegand("putCard", request);
    queues.clear(PackType::PutCardData);
    if (sendCmd(PackType::PutCardData, request) != 0)
        return ZEL_FAIL("Fail to CMD_PUT_CARD_DATA");

    std::array<u8, kWiegandMaxRequest> reply{};
    const int length = awaitReply(PackType::PutCardData, reply, 1, kWiegandTimeoutMs);
    if (length < 1)
        return ZEL_FAIL("get mcu putCard failed");
    const int result = reply[0] < std::size(kWiegandResults) ? kWiegandResults[reply[0]] : length;
    ZEL_INFO("status++++:%d", result);
    return result;
}

// ---- The colour LED ----

// States 1 to 3 each light one colour, from the last byte backwards.
int QeLink::setColour(u8 led, u8 state)
{
    Colour colour{led};
    if (state > kLastLedState)
        ZEL_WARN("state:0x%x wrong", state);
    else if (state != 0)
        colour[colour.size() - state] = kFullIntensity;
    if (colour == lastColour_)
        return 0;

    const int result = sendCmd(PackType::LedColour, colour);
    if (result == 0 && !upgrading_)  // the SPI link skips a frame with 0
        lastColour_ = colour;
    return result;
}

// ---- The version test ----

void logVersion(const QeLink::Version &version)
{
    ZEL_INFO("version:%d,%d,%d,%d ", version[0], version[1], version[2], version[3]);
}

bool VersionTest::start(std::string_view text, u32 firstDigit)
{
    const std::string_view digits = tail(head(text, text.size() - 1), firstDigit);
    if (digits.size() > kMaxRoundDigits) {
        ZEL_INFO("Para is more than 9!");
        return false;
    }
    const Number number = leadingNumber(digits, 10);
    rounds_ = number.length == digits.size() ? number.value : 0;
    ZEL_INFO("times:%d!", rounds_);
    if (!pause_.create()) {
        ZEL_ERROR("Create version test kWait failed !");
        return false;
    }
    return true;
}

// A million rounds take days, so the pause lets a signal in.
bool VersionTest::goesOn() const
{
    return successes_ + failures_ < rounds_ && pause_.waitInterruptible(1) == WaitResult::TimedOut;
}

void VersionTest::report() const
{
    ZEL_INFO("total:%d,succ:%d,fail:%d", successes_ + failures_, successes_, failures_);
}

}  // namespace zel
