// The clock's proc file. A command leaves its answer for the next read; any other read shows the time.
#include "board/rtc/zel_rtcProc.h"

#include "core/proc_root.h"
#include "lib/log.h"
#include "lib/memory.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"

namespace zel {
namespace {

constinit ModuleState<AnnouncedProcFile> gRtcProc;

// Tells both the log and the next reader.
void refuse(const char *error, Site site = {})
{
    ZEL_ERROR_AT(site, "%s", error);
    gRtcProc->logMessage("%s\n", error);
}

bool takeArgument(CommandLine &line, u32 &value, const char *error, Site site = {})
{
    const std::optional<s32> number = line.decimal();
    if (!number) {
        ZEL_ERROR_AT(site, "input data to pDataBuf error !!");
        refuse(error, site);
        return false;
    }
    value = *number;
    return true;
}

struct SramRange {
    u32 offset;
    u32 count;
};

bool takeRange(CommandLine &line, SramRange &range, Site site = {})
{
    return takeArgument(line, range.offset, "input addr error !!", site) &&
           takeArgument(line, range.count, "input count error !!", site);
}

// g <addr> <count>
void getSram(CommandLine line)
{
    SramRange range{};
    if (!takeRange(line, range))
        return;
    if (range.count > ZEL_RTC_SRAM_MAX_LENGTH)
        return refuse("The data len is too long !");

    std::array<u8, ZEL_RTC_SRAM_MAX_LENGTH> bytes{};
    if (RTC_readSram(range.offset, std::span(bytes).first(range.count)) != 0)
        return refuse(" proc RTC_readSram  failed!");
    for (u32 i = 0; i < range.count; ++i) {
        ZEL_DETAIL("SramBuf[%d]:  %d ", i, bytes[i]);
        gRtcProc->logMessage("SramBuf[%d]:  %d \n", i, bytes[i]);
    }
}

// p <addr> <count> <byte>...
void putSram(CommandLine line)
{
    SramRange range{};
    Buffer bytes;
    // A line cannot hold more numbers than characters, so a larger count ends at a missing byte.
    if (!takeRange(line, range) || !bytes.allocate(std::min(range.count, line.text().size())))
        return;

    ZEL_INFO("Sramwrite:");
    gRtcProc->logMessage("Sramwrite:");
    for (u8 &byte : bytes) {
        u32 value = 0;
        if (!takeArgument(line, value, "input data error!"))
            return;
        byte = value;
        ZEL_RAW("data: %d, %d", value, bytes[0]);
        gRtcProc->logMessage("data: %d, %d", value, bytes[0]);
    }
    ZEL_RAW("\n");
    gRtcProc->logMessage("\n");

    if (RTC_writeSram(range.offset, bytes) != 0)
        refuse(" proc RTC_writeSram  failed!");
}

// r
void logTime()
{
    RtcTime t{};
    if (RTC_readTime(t) != 0)
        ZEL_ERROR("RTC_readTime failed !!");
    else
        ZEL_DETAIL("%d %d %d, %d:%d:%d %d", t.year, t.month, t.day, t.hour, t.minute, t.second, t.weekday);
}

// s <year> <month> <day> <hour> <minute> <second> <weekday>. Nothing is validated, so a chip can be given any time.
void setTime(CommandLine line)
{
    RtcTime t{};
    const bool complete =
        takeArgument(line, t.year, "input year error !!") && takeArgument(line, t.month, "input mon error !!") &&
        takeArgument(line, t.day, "input mday error !!") && takeArgument(line, t.hour, "input hour error !!") &&
        takeArgument(line, t.minute, "input min error !!") && takeArgument(line, t.second, "input sec error !!") &&
        takeArgument(line, t.weekday, "input wday error !!");
    if (!complete)
        return;

    ZEL_DETAIL("set:%d %d %d, %d:%d:%d %d", t.year, t.month, t.day, t.hour, t.minute, t.second, t.weekday);
    gRtcProc->logMessage("set:%d %d %d, %d:%d:%d %d\n", t.year, t.month, t.day, t.hour, t.minute, t.second, t.weekday);
    if (RTC_writeTime(t) != 0)
        refuse("RTC_writeTime failed !!");
}

int RTC_procWrite(CommandLine line)
{
    gRtcProc->clearMessages();
    const char command = line.letter();
    line.skipToBlank();

    switch (command) {
    case 'g':
        getSram(line);
        break;
    case 'p':
        putSram(line);
        break;
    case 'r':
        logTime();
        break;
    case 's':
        setTime(line);
        break;
    default:
        refuse("command error!!");
    }
    return 0;
}

int RTC_procOpen(ProcOutput out)
{
    if (gRtcProc->printMessages(out))
        return 0;

    RtcTime t{};
    if (RTC_readTime(t) != 0)
        out.print("RTC_readTime failed !!\n");
    else
        out.print("[zel] %d %d %d, %d:%d:%d %d\n", t.year, t.month, t.day, t.hour, t.minute, t.second, t.weekday);
    return 0;
}

constexpr ProcOps kProcOps{.read = RTC_procOpen, .write = RTC_procWrite};

}  // namespace

void RTC_procInit()
{
    auto file = gRtcProc.start();
    if (file->add(ZEL_drvGetProcHandle(), "zelRtc", kProcOps))
        file.commit();
}

void RTC_procExit() { gRtcProc.reset(); }

}  // namespace zel
