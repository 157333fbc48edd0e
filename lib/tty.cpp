// Serial ports and their pins.
#include "lib/tty.h"

#include <algorithm>
#include <cstdio>

#include "lib/deadline.h"

namespace zel {
namespace {

constexpr u32 kLongestCharacterBits = 12;  // start, 8 data, parity, 2 stop
constexpr u32 kSendMarginMs = 200;
constexpr u32 kWriteRetryMs = 5;
constexpr u32 kReadSleeps = 2;

void logRefusal(ZelTtyResult result, const ZelSerialLine &line, Site site)
{
    switch (result) {
    case ZEL_TTY_NO_IOCTL:
        return ZEL_ERROR_AT(site, "no unlocked_ioctl method!!!");
    case ZEL_TTY_NO_SETTINGS:
        return ZEL_ERROR_AT(site, "unlocked_ioctl 'TCGETS' fail!");
    case ZEL_TTY_BAD_BAUD_RATE:
        return ZEL_WARN_AT(site, "unsupported baudrate %d", line.baudRate);
    case ZEL_TTY_BAD_DATA_BITS:
        return ZEL_WARN_AT(site, "unsupported data bits %d", line.dataBits);
    case ZEL_TTY_BAD_PARITY:
        return ZEL_WARN_AT(site, "unsupported parity %d", line.parity);
    case ZEL_TTY_BAD_STOP_BITS:
        return ZEL_WARN_AT(site, "unsupported stop bits %d", line.stopBits);
    default:
        return ZEL_ERROR_AT(site, "unlocked_ioctl 'TCSETSF' fail!");
    }
}

int route(PinMux &mux, TtyPins::Setting setting, Site site)
{
    if (setting.pin == VEM_GPIO_NONE)
        return 0;
    if (!mux.claim(setting.pin))
        return ZEL_FAIL_AT(site, "VEM_pinmuxGetPin failed !");
    return mux.select(setting.function) ? 0 : ZEL_FAIL_AT(site, "VEM_pinmuxSetVal !");
}

}  // namespace

bool Tty::open(std::initializer_list<const char *> families, u32 number)
{
    for (const char *family : families) {
        std::snprintf(path_.data(), path_.size(), "/dev/%s%d", family, number);
        if (const int result = ZEL_ttyOpen(path(), slot()); result != ZEL_TTY_NO_SUCH_PORT)
            return result == 0;
    }
    return false;
}

bool Tty::configure(const ZelSerialLine &line, OtherControlFlags others, Site site)
{
    const ZelTtyResult result =
        *this ? ZEL_ttyConfigure(get(), &line, others == OtherControlFlags::Keep) : ZEL_TTY_NO_SETTINGS;
    if (result != ZEL_TTY_CONFIGURED) {
        logRefusal(result, line, site);
        release();
        return false;
    }
    baudRate_ = line.baudRate;
    return true;
}

u32 Tty::timeToSendMs(u32 length) const
{
    const u64 bits = u64{length} * kLongestCharacterBits;
    return kSendMarginMs + (baudRate_ == 0 ? 0 : static_cast<u32>(JOQ_divide(bits * 1000, baudRate_)));
}

int Tty::writeAll(Bytes bytes) const
{
    int count = 0;
    const bool ended = pollUntil(timeToSendMs(bytes.size()), kWriteRetryMs, [&] {
        count = writeSome(bytes);
        bytes = bytes.subspan(std::max(count, 0));
        return count < 0 || bytes.empty();
    });
    return ended ? std::min(count, 0) : JOQ_TIMED_OUT;
}

Tty::Received Tty::read(MutableBytes bytes, u32 sleepMs) const
{
    Received received;
    for (u32 sleeps = 0; received.count < bytes.size() && sleeps < kReadSleeps;) {
        const int count = readSome(bytes.subspan(received.count));
        if (count < 0)
            return {received.count, count};
        received.count += count;
        if (count == 0) {
            JOQ_msleep(sleepMs);
            ++sleeps;
        }
    }
    return received;
}

bool TtyPins::claim(Setting first, Setting second, Site site)
{
    return route(first_, first, site) == 0 && route(second_, second, site) == 0;
}

}  // namespace zel
