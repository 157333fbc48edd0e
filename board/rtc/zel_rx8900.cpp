// The RX8900 clock chip.
#include <algorithm>

#include "board/rtc/rtc_i2c.h"
#include "board/rtc/rx_calendar.h"
#include "board/rtc/zel_rtc.h"
#include "board/sram/zel_sramFile.h"
#include "lib/module_state.h"

namespace zel {
namespace {

using namespace rx;

constexpr u8 kRegMarker = 0x07;  // RAM
constexpr u8 kRegBackup = 0x18;

// While this stands in its RAM, the chip has kept its contents, whatever the voltage flag says.
constexpr u8 kMarker = 0x37;

// Bits that every open puts right.
struct Setting {
    u8 reg;
    u8 mask;
    u8 bits;
};
constexpr Setting kBackup{kRegBackup, 0xFF, 0x0C};
constexpr Setting kExtension{kRegExtension, 0x0F, 0x0B};
constexpr Setting kControl{kRegControl, 0xF8, 0xC0};
constexpr u8 kControlReset = 1 << 0;

// Sets the chip up and starts it at 2000-01-01 00:00:00.
constexpr RegValue gRx8900InitList[] = {
    {kRegControl, kControl.bits | kControlReset},
    {kRegBackup, kBackup.bits},
    {kRegExtension, kExtension.bits},
    {kRegFlags, 0x00},
    {kRegControl, kControl.bits},
    {kRegSecond, 0x00},
    {kRegMinute, 0x00},
    {kRegHour, 0x00},
    {kRegWeekday, 0x40},
    {kRegDay, 0x01},
    {kRegMonth, 0x01},
    {kRegYear, 0x00},
    {kRegMarker, kMarker},
};

// The RX8010 has no header byte in the same file; stored files rely on both layouts.
constexpr SramFileSettings kSramSettings{
    .path = kSramPath,
    .flushInterval = kSramFlushTicks,
    .mode = SramMode::Mirror,
    .headerLength = 1,
    .dataLength = 251,
};

struct Rx8900 {
    I2cRegisters regs;
    SramFile sram;
};
constinit ModuleState<Rx8900> gRx8900Obj;  // exists while the chip is open

bool RX8900_read(u8 reg, MutableBytes values) { return rtcReadInOneTransfer(gRx8900Obj->regs, reg, values); }

// One message for each register.
bool RX8900_write(u8 reg, Bytes values)
{
    for (const u8 &value : values) {
        if (!rtcWrite(gRx8900Obj->regs, reg++, bytesOf(value)))
            return false;
    }
    return true;
}

int applySetting(const Setting &setting, Site site = {})
{
    u8 value = 0;
    if (!RX8900_read(setting.reg, mutableBytesOf(value)))
        return ZEL_FAIL_AT(site, "read flag reg failed!");
    if ((value & setting.mask) == setting.bits)
        return 0;

    ZEL_INFO("read reg  0x%x = 0x%x", setting.reg, value);
    value = (value & ~setting.mask) | setting.bits;
    if (!RX8900_write(setting.reg, bytesOf(value)))
        return ZEL_FAIL_AT(site, "write reg failed!");
    ZEL_INFO("write reg  0x%x = 0x%x", setting.reg, value);
    return 0;
}

int RX8900_codecInit()
{
    u8 flags = 0;
    u8 marker = 0;
    if (!RX8900_read(kRegFlags, mutableBytesOf(flags)) || !RX8900_read(kRegMarker, mutableBytesOf(marker)))
        return ZEL_FAIL("read flag reg failed!");
    if (applySetting(kBackup) != 0 || applySetting(kExtension) != 0 || applySetting(kControl) != 0)
        return -1;

    if ((flags & kFlagVoltageLow) == 0)
        return 0;
    if (marker == kMarker) {
        ZEL_INFO("VLF FLAG 1");
        return 0;
    }

    ZEL_INFO("rtc power off and on, now init it, regval = 0x%x, ramValue = 0x%x!", flags, marker);
    const auto write = [](RegValue step) { return RX8900_write(step.reg, bytesOf(step.value)); };
    return std::ranges::all_of(gRx8900InitList, write) ? 0 : ZEL_FAIL("write reg failed!");
}

int RX8900_open(const ZEL_RtcChipCfg &cfg)
{
    if (gRx8900Obj)
        return 0;  // the check left it open

    auto chip = gRx8900Obj.start();
    if (!chip->regs.create(cfg.bus, kAddress))
        return ZEL_FAIL("i2c dev create failed!");
    if (RX8900_codecInit() != 0)
        return ZEL_FAIL("codec init failed!");
    if (ZEL_sramCreate(kSramSettings, chip->sram) != 0)
        return ZEL_FAIL("ZEL_sramCreate Fail");
    return chip.commit();
}

int RX8900_close()
{
    gRx8900Obj.reset();
    return 0;
}

int RX8900_readSram(u32 offset, MutableBytes bytes) { return ZEL_sramRead(gRx8900Obj->sram, offset, bytes); }

int RX8900_writeSram(u32 offset, Bytes bytes) { return ZEL_sramWrite(gRx8900Obj->sram, offset, bytes); }

int RX8900_readRtc(RtcTime &time)
{
    Calendar calendar{};
    if (!RX8900_read(kRegSecond, mutableBytesOf(calendar)))
        return ZEL_FAIL("Fail to read RTC register");
    decode(calendar, time);
    return 0;
}

// The clock keeps running meanwhile.
int RX8900_writeRtc(const RtcTime &time)
{
    const Calendar calendar = encode(time);
    return RX8900_write(kRegSecond, bytesOf(calendar)) ? 0 : ZEL_FAIL("Fail to write RTC register");
}

int RX8900_check(const ZEL_RtcChipCfg &cfg)
{
    ZEL_DETAIL("Try RtcDev:RX8900");
    if (RX8900_open(cfg) != 0)
        return -1;
    RtcTime time{};
    if (RX8900_readRtc(time) == 0)
        return 0;
    RX8900_close();
    return -1;
}

constexpr RtcOps kOps{
    .check = RX8900_check,
    .open = RX8900_open,
    .close = RX8900_close,
    .readSram = RX8900_readSram,
    .writeSram = RX8900_writeSram,
    .readRtc = RX8900_readRtc,
    .writeRtc = RX8900_writeRtc,
};

}  // namespace

int ZEL_rx8900Init() { return ZEL_rtcRegister(ZEL_RTC_RX8900, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register RTC"); }

int ZEL_rx8900Exit() { return RX8900_close(); }

}  // namespace zel
