// The SoC's own clock. It has no SRAM, so that is kept in two SRAM files, either of which can restore the other.
#include <vem.h>

#include "board/rtc/zel_rtc.h"
#include "board/sram/zel_sramFile.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr u32 kBaseYear = 2000;

constexpr const char *kPathA = "/mnt/mtd/socRtcSram";
constexpr const char *kPathB = "/mnt/mtd/RtcSramFile";
constexpr u32 kFlushTicks = 300000;
constexpr u32 kHeaderLength = 1;
constexpr u32 kDataLength = 251;
constexpr u8 kFlagChecked = '1';

struct Clock : Handle<VEM_Rtc, VEM_rtcDelete> {
    [[nodiscard]] bool create()
    {
        const VEM_RtcParams params{.baseYear = kBaseYear};
        return VEM_rtcCreate(&params, slot()) == 0;
    }
};

struct SramFiles {
    SramFile b;  // the one that is read, and that counts when both are usable
    SramFile a;
};

struct SocRtc {
    Clock clock;      // from open to close
    SramFiles files;  // from the check to the Exit
};

// Only the class calls in, and it stops before this does.
constinit ModuleState<SocRtc> gSocRtcObj;

int SOC_open(const ZEL_RtcChipCfg &) { return gSocRtcObj->clock.create() ? 0 : ZEL_FAIL("VEM_rtcCreate failed!"); }

int SOC_close() { return gSocRtcObj->clock.release() ? 0 : ZEL_FAIL("VEM_rtcDelete failed!"); }

int SOC_readRtc(RtcTime &time)
{
    VEM_RtcTime now{};
    if (VEM_rtcGetTime(gSocRtcObj->clock.get(), &now) != 0)
        return ZEL_FAIL("VEM_rtcGetTime error");
    time = {now.second, now.minute, now.hour, now.day, now.month, now.year, now.weekday};
    return 0;
}

int SOC_writeRtc(const RtcTime &time)
{
    const VEM_RtcTime wanted{time.second, time.minute, time.hour, time.day, time.month, time.year, time.weekday};
    return VEM_rtcSetTime(gSocRtcObj->clock.get(), &wanted) == 0 ? 0 : ZEL_FAIL("VEM_rtcSettTime error");
}

int SOC_readSram(u32 offset, MutableBytes bytes) { return ZEL_sramRead(gSocRtcObj->files.b, offset, bytes); }

int SOC_writeSram(u32 offset, Bytes bytes)
{
    const int resultA = ZEL_sramWrite(gSocRtcObj->files.a, offset, bytes);
    const int resultB = ZEL_sramWrite(gSocRtcObj->files.b, offset, bytes);
    return resultA | resultB;
}

int SOC_createSramFiles(SramFiles &files, SramMode mode)
{
    const auto create = [mode](const char *path, SramFile &file) {
        return ZEL_sramCreate({path, kFlushTicks, mode, kHeaderLength, kDataLength}, file) == 0;
    };
    return create(kPathB, files.b) && create(kPathA, files.a) ? 0 : ZEL_FAIL("ZEL_sramCreate Fail");
}

int SOC_sramFilesSync()
{
    SramFiles files;
    if (SOC_createSramFiles(files, SramMode::Unsynchronised) != 0)
        return -1;
    SramHealth healthA{};
    SramHealth healthB{};
    if (ZEL_sramCheckFile(files.a, healthA) != 0 || ZEL_sramCheckFile(files.b, healthB) != 0)
        return ZEL_FAIL("ZEL_sramCheckFile Fail");

    const bool usableA = healthA == SramHealth::Usable;
    if (healthB == SramHealth::Usable) {
        ZEL_INFO("%s", usableA ? "A B OK  " : "B OK  ");
        return ZEL_sramCopyFile(files.a, files.b);
    }
    ZEL_INFO("%s", usableA ? "A OK  " : "A B BAD  ");
    return usableA ? ZEL_sramCopyFile(files.b, files.a) : 0;
}

int prepareFiles(SramFiles &files, Site site = {})
{
    if (SOC_sramFilesSync() != 0)
        return ZEL_FAIL_AT(site, "SOC_sramFilesSync Fail");
    if (SOC_createSramFiles(files, SramMode::Mirror) != 0)
        return -1;
    if (ZEL_sramWriteFlag(files.b, 0, kFlagChecked) != 0 || ZEL_sramWriteFlag(files.a, 0, kFlagChecked) != 0)
        return ZEL_FAIL_AT(site, "SOC_setSramFlag Fail");
    return 0;
}

int SOC_check(const ZEL_RtcChipCfg &cfg)
{
    ZEL_DETAIL("Try RtcDev: SocRtc ");
    if (SOC_open(cfg) != 0)
        return -1;

    SramFiles files;
    RtcTime time{};
    int result = prepareFiles(files);
    if (result == 0 && SOC_readRtc(time) != 0)
        result = ZEL_FAIL("SOC_readRtc Fail");
    if (SOC_close() != 0)
        result = ZEL_FAIL("SOC_close Fail");
    if (result == 0)
        gSocRtcObj->files = std::move(files);
    return result;
}

constexpr RtcOps kOps{
    .check = SOC_check,
    .open = SOC_open,
    .close = SOC_close,
    .readSram = SOC_readSram,
    .writeSram = SOC_writeSram,
    .readRtc = SOC_readRtc,
    .writeRtc = SOC_writeRtc,
};

}  // namespace

int ZEL_socInit()
{
    if (ZEL_rtcRegister(ZEL_RTC_SOC, kOps) != 0)
        return ZEL_FAIL("Fail to register RTC");
    return gSocRtcObj.start().commit();
}

int ZEL_socExit()
{
    gSocRtcObj.reset();
    return 0;
}

}  // namespace zel
