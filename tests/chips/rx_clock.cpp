// The calendar that both RX clock models count.
#include "tests/chips/rx_clock.h"

#include <ctime>

namespace rig {
namespace {

// Keeps the time in the BCD registers themselves, which tick reads, advances and writes back each
// second. Most ticks touch the seconds alone. A full minute goes through timegm, which carries
// into hours, days, months and years.
enum Reg { Second = 0x10, Minute, Hour, Weekday, Day, Month, Year, Flags = 0x1e };
constexpr u8 kVoltageLow = 0x02;

// 0x59 is 89, and 89 - 6 * 5 is 59.
int decimal(u8 bcd) { return bcd - 6 * (bcd / 16); }

u8 bcd(int decimal) { return decimal + 6 * (decimal / 10); }

}  // namespace

RxClock::RxClock()
{
    regs.put(Second, hex("56 34 12 20 15 03 24"));
    every(1s, [this] { tick(); });
}

Bytes RxClock::calendar() const
{
    const Lock lock;
    return regs.slice(Second, 7);
}

void RxClock::setCalendar(const Bytes &bytes)
{
    const Lock lock;
    regs.put(Second, bytes);
}

void RxClock::brownOut() { regs[Flags] |= kVoltageLow; }

void RxClock::losePower()
{
    const Lock lock;
    // This also sets bits 6 and 0 of register 0x1f, so neither model counts until that is
    // rewritten.
    std::fill(regs.begin(), regs.end(), 0xe7);
    regs[Flags] = kVoltageLow;
}

void RxClock::tick()
{
    if (!running())
        return;
    if (decimal(regs[Second]) < 59) {
        regs[Second] = bcd(decimal(regs[Second]) + 1);
        return;
    }

    std::tm time{.tm_min = decimal(regs[Minute]) + 1,
                 .tm_hour = decimal(regs[Hour]),
                 .tm_mday = decimal(regs[Day]),
                 .tm_mon = decimal(regs[Month]) - 1,
                 .tm_year = decimal(regs[Year]) + 100};
    timegm(&time);
    // The weekday is a single bit: 0x20 moves to 0x40, and 0x40 wraps to 0x01. It is used only if
    // the day has changed.
    const u8 nextWeekday = regs[Weekday] == 0x40 ? 0x01 : regs[Weekday] << 1;
    regs.put(Second,
             Bytes{0, bcd(time.tm_min), bcd(time.tm_hour), bcd(time.tm_mday) == regs[Day] ? regs[Weekday] : nextWeekday,
                   bcd(time.tm_mday), bcd(time.tm_mon + 1), bcd(time.tm_year % 100)});
}

}  // namespace rig
