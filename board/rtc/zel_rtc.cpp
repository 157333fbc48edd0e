// The real-time clock class: finds the chip that answers and offers it as /dev/zelRtc.
#include "board/rtc/zel_rtc.h"

#include "board/rtc/zel_rtcProc.h"
#include "core/cfg/zel_cfg.h"
#include "lib/char_device.h"
#include "lib/chip_registry.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "lib/open_count.h"
#include "lib/sync.h"

namespace zel {
namespace {

constexpr std::array<const char *, ZEL_RTC_TYPE_COUNT> kTypeNames{
    "ISL12022", "DS1338", "DS3232", "RX8010", "RX8900", "RX8130", "SocRtc",
};
constexpr std::array<u8, 12> gRtcDaysInMonth{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr u32 kFirstYear = 1970;

constexpr CopyErrors kCopyErrors{"Copy data from user failed !", "Copy data to user failed !"};

struct Chip {
    const RtcOps *ops;
    ZEL_RtcChipCfg cfg;
};

struct RtcModule {
    std::optional<Chip> chip;  // empty when none answered: the device exists all the same
    Mutex mutex;               // guards the open count and every call into the chip
    OpenCount opens;
    CharDevice device;
};

constinit ChipRegistry<RtcOps, ZEL_RTC_TYPE_COUNT> gRtcChips;
constinit ModuleState<RtcModule> gRtcModule;

// ---- Finding the chip ----

bool isSecondType(const ZEL_RtcCfg &cfg, u32 type)
{
    if (cfg.secondTypeMode == 0)
        return type == cfg.secondType;
    return type == (cfg.secondType & 0x0FU) || type == cfg.secondType >> 8U;
}

// Goes by type number, so it prefers neither the record's first chip nor its second.
std::optional<Chip> RTC_probe(const ZEL_RtcCfg &cfg)
{
    for (u32 type = 0; type < ZEL_RTC_TYPE_COUNT; ++type) {
        const RtcOps *ops = gRtcChips.find(type);
        const bool second = isSecondType(cfg, type);
        if (!ops || (!second && type != cfg.type))
            continue;

        const ZEL_RtcChipCfg &chipCfg = second ? cfg.second : cfg.first;
        if (ops->check(chipCfg) == 0) {
            ZEL_DETAIL("Choose RtcType: %d -> %s ", type, kTypeNames[type]);
            return Chip{ops, chipCfg};
        }
    }
    ZEL_ERROR("Can't get the rtc %u !", cfg.type);
    return std::nullopt;
}

// ---- Calling the chip ----

// These two run under the mutex.
int addUser(const Chip &chip, Site site = {})
{
    const int result = gRtcModule->opens.open([&] { return chip.ops->open(chip.cfg); });
    if (result != 0)
        ZEL_ERROR_AT(site, "Fail to open rtc device");
    return result;
}

void dropUser(const Chip &chip, Site site = {})
{
    if (gRtcModule->opens.release() && chip.ops->close() != 0)
        ZEL_ERROR_AT(site, "Fail to close RTC device");
}

// The proc file comes here while no device is open, so such a call is the chip's user itself.
int callClosedChip(const Chip &chip, auto operation, Site site)
{
    int result = addUser(chip, site);
    if (result == 0) {
        result = operation(*chip.ops);
        dropUser(chip, site);
    }
    return result;
}

int callChip(auto operation, const char *error, Site site = {})
{
    const std::optional<Chip> &chip = gRtcModule->chip;
    if (!chip) {
        ZEL_ERROR_AT(site, "rtc has trouble!");
        return -1;
    }

    const Lock lock(gRtcModule->mutex);
    const int result = gRtcModule->opens.isOpen() ? operation(*chip->ops) : callClosedChip(*chip, operation, site);
    if (result != 0)
        ZEL_ERROR_AT(site, "%s", error);
    return result;
}

// ---- The device ----

constexpr u32 daysInMonth(u32 year, u32 month)
{
    const bool leapDay = month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return gRtcDaysInMonth[month - 1] + (leapDay ? 1 : 0);
}

int RTC_validTime(const RtcTime &t)
{
    const bool validDate =
        t.year >= kFirstYear && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= daysInMonth(t.year, t.month);
    if (validDate && t.hour <= 23 && t.minute <= 59 && t.second <= 59 && t.weekday <= 6)
        return 0;
    ZEL_ERROR("year %d mon %d mday %d wday %d hour %d min %d sec %d", t.year, t.month, t.day, t.weekday, t.hour,
              t.minute, t.second);
    return -1;
}

int readSramCommand(const IoctlArg &arg, const RtcSramRequest &request)
{
    if (request.length > ZEL_RTC_SRAM_MAX_LENGTH)
        return ZEL_FAIL("The data len is too long !");

    std::array<u8, ZEL_RTC_SRAM_MAX_LENGTH> buffer{};
    const MutableBytes bytes = std::span(buffer).first(request.length);
    if (RTC_readSram(request.offset, bytes) != 0)
        return ZEL_FAIL("Fail to read sram!");
    return arg.at(request.buffer).writeBytes(bytes) ? 0 : -1;
}

int writeSramCommand(const IoctlArg &arg, const RtcSramRequest &request)
{
    if (request.length > ZEL_RTC_SRAM_MAX_LENGTH)
        return ZEL_FAIL("The data len is too long !");

    std::array<u8, ZEL_RTC_SRAM_MAX_LENGTH> buffer{};
    const MutableBytes bytes = std::span(buffer).first(request.length);
    if (!arg.at(request.buffer).readBytes(bytes))
        return -1;
    if (RTC_writeSram(request.offset, bytes) != 0)
        return ZEL_FAIL("Fail to write sram !");
    return 0;
}

int readTimeCommand(RtcTime &time)
{
    if (RTC_readTime(time) != 0)
        return ZEL_FAIL("Fail to read time!");
    if (RTC_validTime(time) != 0)
        return ZEL_FAIL("The time is invalid !");
    return 0;
}

int writeTimeCommand(const RtcTime &time)
{
    if (RTC_validTime(time) != 0)
        return ZEL_FAIL("The time is invalid !");
    if (RTC_writeTime(time) != 0)
        return ZEL_FAIL("Fail to write time!");
    return 0;
}

int RTC_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    switch (command) {
    case ZEL_RTC_READ_SRAM:
        return arg.in<RtcSramRequest>([&](const auto &request) { return readSramCommand(arg, request); });
    case ZEL_RTC_WRITE_SRAM:
        return arg.in<RtcSramRequest>([&](const auto &request) { return writeSramCommand(arg, request); });
    case ZEL_RTC_READ_TIME:
        return arg.out<RtcTime>(readTimeCommand);
    case ZEL_RTC_WRITE_TIME:
        return arg.in<RtcTime>(writeTimeCommand);
    default:
        return ZEL_FAIL("The cmd %u is invalid ", command);
    }
}

int RTC_open(DeviceFile)
{
    const Lock lock(gRtcModule->mutex);
    return gRtcModule->chip ? addUser(*gRtcModule->chip) : 0;
}

int RTC_release(DeviceFile)
{
    const Lock lock(gRtcModule->mutex);
    if (gRtcModule->chip)
        dropUser(*gRtcModule->chip);
    return 0;
}

constexpr DeviceOps gRtcCdevOps{.open = RTC_open, .release = RTC_release, .ioctl = RTC_ioctl};

}  // namespace

int RTC_readSram(u32 offset, MutableBytes bytes)
{
    return callChip([&](const RtcOps &ops) { return ops.readSram(offset, bytes); }, "Read rtc ram failed !");
}

int RTC_writeSram(u32 offset, Bytes bytes)
{
    return callChip([&](const RtcOps &ops) { return ops.writeSram(offset, bytes); }, "Write rtc ram failed !");
}

int RTC_readTime(RtcTime &time)
{
    return callChip([&](const RtcOps &ops) { return ops.readRtc(time); }, "Read rtc time failed !");
}

int RTC_writeTime(const RtcTime &time)
{
    return callChip([&](const RtcOps &ops) { return ops.writeRtc(time); }, "Write rtc time failed !");
}

int ZEL_rtcRegister(u32 type, const RtcOps &ops)
{
    return gRtcChips.add(type, &ops) ? 0 : ZEL_FAIL("rtcId %u too large !", type);
}

int ZEL_rtcInit()
{
    const auto *cfg = cfgRecord<ZEL_RtcCfg>(ModuleId::Rtc);
    if (!cfg) {
        ZEL_WARN("Get rtc cfg failed !");
        return 0;
    }

    auto rtc = gRtcModule.start();
    rtc->chip = RTC_probe(*cfg);
    if (!rtc->mutex.create())
        return ZEL_FAIL("Create mutex failed !");
    if (!rtc->device.create("zelRtc", gRtcCdevOps))
        return ZEL_FAIL("Create cdev failed !");
    RTC_procInit();
    return rtc.commit();
}

int ZEL_rtcExit()
{
    RTC_procExit();
    gRtcModule.reset();
    return 0;
}

}  // namespace zel
