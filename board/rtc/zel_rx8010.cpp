// The RX8010 clock chip.
#include <algorithm>

#include "board/rtc/rtc_i2c.h"
#include "board/rtc/rx_calendar.h"
#include "board/rtc/zel_rtc.h"
#include "board/sram/zel_sramFile.h"
#include "core/hwid/zel_hwid.h"
#include "lib/module_state.h"

namespace zel {
namespace {

using namespace rx;

constexpr u8 kRegReserved = 0x17;  // it and the three from 0x30 need fixed values after a power loss
constexpr u8 kRegMarker = 0x20;    // two bytes of RAM
constexpr u8 kRegCheck = 0x26;     // RAM, where the RX8900 at the same address has none
constexpr u8 kRegSetup0 = 0x30;
constexpr u8 kRegSetup1 = 0x31;
constexpr u8 kRegSetup2 = 0x32;

constexpr u8 kControlRun = 0x00;
constexpr u8 kControlStop = 1 << 6;
constexpr u8 kCheckPattern = 0x55;

// While this stands in its RAM, the chip has kept its contents, whatever the voltage flag says.
using Marker = std::array<u8, 2>;
constexpr Marker kMarker{0x5A, 0xA5};

constexpr RegValue gRX8010SetRam[] = {{kRegFlags, 0x00}, {kRegMarker, kMarker[0]}, {kRegMarker + 1, kMarker[1]}};

// Sets the chip up and starts it at 2000-01-01 00:00:00.
constexpr RegValue gRX8010InitList[] = {
    {kRegReserved, 0x58},  {kRegSetup0, 0x00}, {kRegSetup1, 0x18},          {kRegSetup2, 0x00},
    {kRegExtension, 0x00}, {kRegFlags, 0x00},  {kRegControl, kControlStop}, {kRegSecond, 0x00},
    {kRegMinute, 0x00},    {kRegHour, 0x00},   {kRegWeekday, 0x01},         {kRegDay, 0x01},
    {kRegMonth, 0x01},     {kRegYear, 0x00},   {kRegControl, kControlRun},
};

constexpr int kChipWithoutMirror = 9;  // on the OMU line, boards with this SoC keep the SRAM in its files alone

struct Rx8010 {
    I2cRegisters regs;  // from open to close
    SramFile sram;      // from the check to the Exit
    bool ramInitFlag;   // the marker is known to be there
};

// The Exit runs while the class's proc file can still call in, so every operation goes through use().
constinit ModuleState<Rx8010> gRX8010Obj;

bool RX8010_read(u8 reg, Record auto &value)
{
    static constexpr Site kSite{"RX8010_read"};
    return rtcReadInTwoTransfers(gRX8010Obj->regs, reg, mutableBytesOf(value), kSite);
}

bool RX8010_write(u8 reg, const Record auto &value)
{
    return rtcWrite(gRX8010Obj->regs, reg, bytesOf(value), "RX8010_write");
}

bool writeAll(std::span<const RegValue> steps)
{
    return std::ranges::all_of(steps, [](RegValue step) { return RX8010_write(step.reg, step.value); });
}

// The set-up steps log under the name of the function that runs them all.
constexpr const char *kEnable = "RX8010_enableRtc";

bool readCheckRegister(u8 &value)
{
    const bool read = RX8010_read(kRegCheck, value);
    if (!read)
        ZEL_WARN_AT(kEnable, "read RX8010_REG_CHECK failed");
    return read;
}

bool writeCheckRegister(u8 value)
{
    const bool written = RX8010_write(kRegCheck, value);
    if (!written)
        ZEL_WARN_AT(kEnable, "write RX8010_REG_CHECK failed");
    return written;
}

int checkIdentity()
{
    u8 saved = 0;
    u8 pattern = 0;
    if (!readCheckRegister(saved) || !writeCheckRegister(kCheckPattern) || !readCheckRegister(pattern))
        return -1;
    ZEL_INFO("RX8010 read ram value=%0x", pattern);
    if (pattern != kCheckPattern)
        return ZEL_FAIL_AT(kEnable, "this RTC is not RX8010");
    return writeCheckRegister(saved) ? 0 : -1;
}

int recoverFromLowVoltage(u8 flags)
{
    ZEL_INFO("RX8010 is power off and on, now init it, regval = 0x%x!", flags);
    Marker marker{};
    if (!RX8010_read(kRegMarker, marker))
        return -1;
    ZEL_INFO("RX8010 read ram value0=%0x value1=%0x", marker[0], marker[1]);
    if (marker == kMarker) {
        RX8010_write(kRegFlags, u8{0});  // the time is good even if the flag stays
        return 0;
    }

    for (const RegValue step : gRX8010SetRam) {
        gRX8010Obj->ramInitFlag = RX8010_write(step.reg, step.value);
        if (!gRX8010Obj->ramInitFlag)
            ZEL_ERROR_AT(kEnable, "RX8010 ID to SRAM failed");
    }
    return writeAll(gRX8010InitList) ? 0 : ZEL_FAIL_AT(kEnable, "Init RX8010 failed");
}

int ensureMarker()
{
    if (gRX8010Obj->ramInitFlag)
        return 0;

    ZEL_INFO("RX8010 Init Ram id");
    Marker marker{};
    if (!RX8010_read(kRegMarker, marker))
        return -1;
    if (marker != kMarker && !writeAll(gRX8010SetRam))
        return ZEL_FAIL_AT(kEnable, "RX8010 ID to SRAM failed");
    gRX8010Obj->ramInitFlag = true;
    return 0;
}

int RX8010_enableRtc()
{
    if (checkIdentity() != 0)
        return -1;
    u8 flags = 0;
    if (!RX8010_read(kRegFlags, flags))
        return ZEL_FAIL("read RX8010_REG_FLAG failed");
    return (flags & kFlagVoltageLow) != 0 ? recoverFromLowVoltage(flags) : ensureMarker();
}

int RX8010_open(const ZEL_RtcChipCfg &cfg)
{
    const auto chip = gRX8010Obj.use();
    if (!chip)
        return -1;
    if (!chip->regs.create(cfg.bus, kAddress))
        return ZEL_FAIL("Fail to init I2C%d Device%d", cfg.bus, kAddress);
    if (RX8010_enableRtc() != 0) {
        chip->regs.release();
        return ZEL_FAIL("Fail to enable RTC");
    }
    return 0;
}

int RX8010_close()
{
    if (const auto chip = gRX8010Obj.use())
        chip->regs.release();
    return 0;
}

int RX8010_readSram(u32 offset, MutableBytes bytes)
{
    const auto chip = gRX8010Obj.use();
    return chip ? ZEL_sramRead(chip->sram, offset, bytes) : -1;
}

int RX8010_writeSram(u32 offset, Bytes bytes)
{
    const auto chip = gRX8010Obj.use();
    return chip ? ZEL_sramWrite(chip->sram, offset, bytes) : -1;
}

bool ensureRunning(Site site = {})
{
    u8 control = 0;
    if (!RX8010_read(kRegControl, control))
        return false;
    if ((control & kControlStop) == 0)
        return true;
    ZEL_ERROR_AT(site, "The RTC stopped");
    return RX8010_write(kRegControl, kControlRun);
}

// Applications read the time often, so its helpers are compiled into it.
[[gnu::flatten]] int RX8010_readRtc(RtcTime &time)
{
    const auto chip = gRX8010Obj.use();
    Calendar calendar{};
    if (!chip || !ensureRunning() || !RX8010_read(kRegSecond, calendar))
        return ZEL_FAIL("Fail to read RTC register");
    decode(calendar, time);
    return 0;
}

int RX8010_writeRtc(const RtcTime &time)
{
    const auto chip = gRX8010Obj.use();
    if (!chip || !RX8010_write(kRegControl, kControlStop))
        return ZEL_FAIL("Fail to stop RTC");

    // The clock is restarted also when it did not take the time.
    const bool written = RX8010_write(kRegSecond, encode(time));
    const bool restarted = RX8010_write(kRegControl, kControlRun);
    if (!written)
        return ZEL_FAIL("Fail to write RTC register");
    return restarted ? 0 : ZEL_FAIL("Fail to start RTC");
}

int createSramFile(Site site = {})
{
    const bool mirrored =
        ZEL_getHwidInfo(HwidInfo::ChipValue) != kChipWithoutMirror || productLine() != ZEL_PRDT_LINE_OMU;
    const SramFileSettings settings{
        .path = kSramPath,
        .flushInterval = kSramFlushTicks,
        .mode = mirrored ? SramMode::Mirror : SramMode::FileOnly,
        .headerLength = 0,
        .dataLength = 252,
    };
    return ZEL_sramCreate(settings, gRX8010Obj->sram) == 0 ? 0 : ZEL_FAIL_AT(site, "ZEL_sramCreate Fail");
}

int RX8010_check(const ZEL_RtcChipCfg &cfg)
{
    ZEL_DETAIL("Try RtcDev:RX8010 ");
    if (RX8010_open(cfg) != 0)
        return -1;
    RtcTime time{};
    const int result = RX8010_readRtc(time) == 0 ? createSramFile() : -1;
    RX8010_close();
    return result;
}

constexpr RtcOps kOps{
    .check = RX8010_check,
    .open = RX8010_open,
    .close = RX8010_close,
    .readSram = RX8010_readSram,
    .writeSram = RX8010_writeSram,
    .readRtc = RX8010_readRtc,
    .writeRtc = RX8010_writeRtc,
};

}  // namespace

int ZEL_rx8010Init()
{
    if (ZEL_rtcRegister(ZEL_RTC_RX8010, kOps) != 0)
        return ZEL_FAIL("Fail to register RTC");
    return gRX8010Obj.start().commit();
}

int ZEL_rx8010Exit()
{
    gRX8010Obj.reset();
    return 0;
}

}  // namespace zel
