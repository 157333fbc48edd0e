// What the RX8010 and the RX8900 have in common: address, calendar registers and the file that stands in for SRAM.
#pragma once

#include <zel/rtc.h>

#include "lib/byte_order.h"

namespace zel::rx {

constexpr u32 kAddress = 0x32;

constexpr u8 kRegSecond = 0x10;
constexpr u8 kRegMinute = 0x11;
constexpr u8 kRegHour = 0x12;
constexpr u8 kRegWeekday = 0x13;
constexpr u8 kRegDay = 0x14;
constexpr u8 kRegMonth = 0x15;
constexpr u8 kRegYear = 0x16;
constexpr u8 kRegExtension = 0x1D;
constexpr u8 kRegFlags = 0x1E;
constexpr u8 kRegControl = 0x1F;

constexpr u8 kFlagVoltageLow = 1 << 1;  // the supply has failed since the flags were cleared

constexpr const char *kSramPath = "/mnt/mtd/RtcSramFile";
constexpr u32 kSramFlushTicks = 300000;

// The registers from kRegSecond on. All are BCD but the weekday, which has a bit for each day.
struct Calendar {
    u8 second, minute, hour, weekday, day, month, year;
};

constexpr Calendar encode(const RtcTime &time)
{
    return {
        .second = toBcd(time.second),
        .minute = toBcd(time.minute),
        .hour = toBcd(time.hour),
        .weekday = static_cast<u8>(time.weekday < 8 ? 1U << time.weekday : 0),
        .day = toBcd(time.day),
        .month = toBcd(time.month),
        .year = toBcd(time.year % 100),
    };
}

// With no weekday bit set, the weekday stays as the caller had it.
constexpr void decode(const Calendar &calendar, RtcTime &time)
{
    time.second = fromBcd(calendar.second & 0x7F);
    time.minute = fromBcd(calendar.minute & 0x7F);
    time.hour = fromBcd(calendar.hour & 0x3F);
    if (const u32 days = calendar.weekday & 0x7F; days != 0)
        time.weekday = std::countr_zero(days);
    time.day = fromBcd(calendar.day & 0x3F);
    time.month = fromBcd(calendar.month & 0x1F);
    time.year = fromBcd(calendar.year) + 2000;
}

}  // namespace zel::rx
