// The DS3232 clock chip. The module walk does not start it.
#include "board/rtc/rtc_i2c.h"
#include "board/rtc/zel_rtc.h"
#include "lib/byte_order.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr u32 kAddress = 0x68;

constexpr u8 kRegSecond = 0x00;
constexpr u8 kRegHour = 0x02;
constexpr u8 kRegAlarmSecond = 0x07;
constexpr u8 kRegControl = 0x0E;
constexpr u8 kRegSram = 0x14;
constexpr u8 kRegPresence = 0x74;  // beyond the registers of the smaller chips at this address

constexpr u8 kHourTwelve = 1 << 6;
constexpr u8 kControlConvert = 1 << 5;

constexpr u32 kBaseYear = 2000;
constexpr u32 kSecondsPerMinute = 60;

// The SRAM bytes that would lie in every eighth register, from 0x18 on, lie in these.
constexpr u32 kSramLength = 140;
constexpr u32 kSramStride = 8;
constexpr u32 kFirstMoved = 0x18;
constexpr std::array<u8, 17> gSramOffsetTbl{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA9, 0xAA,
                                            0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB1, 0xB2, 0xB3};

// The time registers, in BCD. The weekday counts from 1.
struct Calendar {
    u8 second, minute, hour, weekday, day, month, year;
};

constinit ModuleState<I2cRegisters> gDs3232Obj;  // from open to close; only the class calls in

bool DS3232_read(u8 reg, Record auto &value)
{
    return rtcReadInTwoTransfers(*gDs3232Obj, reg, mutableBytesOf(value), "DS3232_read");
}

bool DS3232_write(u8 reg, const Record auto &value)
{
    return rtcWrite(*gDs3232Obj, reg, bytesOf(value), "DS3232_write");
}

// The chip corrects its oscillator by the result.
void DS3232_convertTemperature()
{
    u8 control = 0;
    if (!DS3232_read(kRegControl, control) ||
        ((control & kControlConvert) == 0 && !DS3232_write(kRegControl, static_cast<u8>(control | kControlConvert))))
        ZEL_ERROR("Fail to read RTC register");
}

int DS3232_enableRtc()
{
    u8 hour = 0;
    if (!DS3232_read(kRegHour, hour) ||
        ((hour & kHourTwelve) != 0 && !DS3232_write(kRegHour, static_cast<u8>(hour & ~kHourTwelve))))
        return ZEL_FAIL("Fail to read RTC register");
    DS3232_convertTemperature();
    return 0;
}

int DS3232_open(const ZEL_RtcChipCfg &cfg)
{
    auto regs = gDs3232Obj.start();
    if (!regs->create(cfg.bus, kAddress))
        return ZEL_FAIL("Fail to init I2C%d Device%d", cfg.bus, kAddress);
    if (DS3232_enableRtc() != 0)
        return ZEL_FAIL("Fail to enable RTC");
    return regs.commit();
}

int DS3232_close()
{
    const bool released = gDs3232Obj->release();
    gDs3232Obj.reset();
    return released ? 0 : ZEL_FAIL("VEM_i2cDevDelete ");
}

int DS3232_readRtc(RtcTime &time)
{
    Calendar calendar{};
    if (!DS3232_read(kRegSecond, calendar))
        return ZEL_FAIL("Fail to read RTC register");
    time = {
        .second = fromBcd(calendar.second & 0x7F),
        .minute = fromBcd(calendar.minute & 0x7F),
        .hour = fromBcd(calendar.hour & 0x3F),
        .day = fromBcd(calendar.day & 0x3F),
        .month = fromBcd(calendar.month & 0x1F),
        .year = fromBcd(calendar.year) + kBaseYear,
        .weekday = (calendar.weekday - 1U) & 0x07,
    };
    DS3232_convertTemperature();
    return 0;
}

int DS3232_writeRtc(const RtcTime &time)
{
    const Calendar calendar{
        .second = toBcd(time.second),
        .minute = toBcd(time.minute),
        .hour = static_cast<u8>(toBcd(time.hour) & ~kHourTwelve),
        .weekday = static_cast<u8>((time.weekday + 1) & 0x07),
        .day = toBcd(time.day),
        .month = toBcd(time.month),
        .year = toBcd(time.year % 100),
    };
    return DS3232_write(kRegSecond, calendar) ? 0 : ZEL_FAIL("Fail to write RTC register");
}

std::optional<u8> DS3232_addrConvert(u32 offset)
{
    const u32 reg = offset + kRegSram;
    if (offset >= kSramLength) {
        ZEL_ERROR("The address %d is too large!", reg);
        return std::nullopt;
    }
    return reg % kSramStride == 0 ? gSramOffsetTbl[(reg - kFirstMoved) / kSramStride] : static_cast<u8>(reg);
}

// `bool transfer(u8 reg, byte)` moves one byte.
int transferSram(u32 offset, auto bytes, auto transfer, const char *error, Site site = {})
{
    for (auto &byte : bytes) {
        const std::optional<u8> reg = DS3232_addrConvert(offset++);
        if (!reg)
            return ZEL_FAIL_AT(site, "DS3232_addrConvert error ");
        if (!transfer(*reg, byte))
            return ZEL_FAIL_AT(site, "%s", error);
    }
    return 0;
}

int DS3232_readSram(u32 offset, MutableBytes bytes)
{
    return transferSram(offset, bytes, DS3232_read<u8>, "Fail to read RTC register");
}

int DS3232_writeSram(u32 offset, Bytes bytes)
{
    return transferSram(offset, bytes, DS3232_write<u8>, "Fail to write RTC register");
}

bool answersAsDs3232()
{
    RtcTime time{};
    u8 value = 0;
    if (DS3232_readRtc(time) != 0 || !DS3232_read(kRegPresence, value) || !DS3232_read(kRegAlarmSecond, value))
        return false;
    ZEL_DETAIL("DS3232 0x07 Data: %x ", value);
    return value < kSecondsPerMinute;
}

int DS3232_check(const ZEL_RtcChipCfg &cfg)
{
    ZEL_DETAIL("Try RtcDev:DS3232 ");
    if (DS3232_open(cfg) != 0)
        return -1;
    const bool found = answersAsDs3232();
    return DS3232_close() == 0 && found ? 0 : -1;
}

constexpr RtcOps kOps{
    .check = DS3232_check,
    .open = DS3232_open,
    .close = DS3232_close,
    .readSram = DS3232_readSram,
    .writeSram = DS3232_writeSram,
    .readRtc = DS3232_readRtc,
    .writeRtc = DS3232_writeRtc,
};

}  // namespace

int ZEL_ds3232Init() { return ZEL_rtcRegister(ZEL_RTC_DS3232, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register RTC"); }

int ZEL_ds3232Exit() { return 0; }

}  // namespace zel
