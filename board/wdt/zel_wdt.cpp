// The watchdog class: /dev/zelWdt, its proc file, and the supervision that records a hang before the reset comes.
#include "board/wdt/zel_wdt.h"

#include "core/cfg/zel_cfg.h"
#include "core/linux/task_dump.h"
#include "core/proc_root.h"
#include "lib/char_device.h"
#include "lib/chip_registry.h"
#include "lib/counted_opens.h"
#include "lib/module_state.h"
#include "lib/outside_symbol.h"
#include "lib/proc_file.h"
#include "lib/timer.h"

namespace zel {
namespace {

constexpr u32 kDefaultPeriodMs = 100000;
constexpr u32 kSupervisionMs = 1000;
constexpr u32 kWarnAtMs = 5000;
constexpr u32 kMaxWarnings = 3;

constexpr CopyErrors kCopyErrors{"Copy data from user failed !", "Copy data to user failed !"};

struct Backend {
    u32 type;
    const WdtOps *ops;
};

// The enabled types that have a backend, lowest first. Each is open.
class Backends : Immovable {
public:
    ~Backends()
    {
        for (const Backend &backend : *this)
            backend.ops->close();
    }

    [[nodiscard]] bool open(Backend backend, const ZEL_WdtCfg &cfg)
    {
        if (backend.ops->open(cfg) != 0)
            return false;
        backends_[count_++] = backend;
        return true;
    }

    [[nodiscard]] const Backend *begin() const { return backends_.data(); }
    [[nodiscard]] const Backend *end() const { return begin() + count_; }

private:
    std::array<Backend, ZEL_WDT_TYPE_COUNT> backends_{};
    u32 count_ = 0;
};

struct WdtModule {
    u32 typeMask;
    Backends backends;
    u32 havePrint;  // the warnings given so far; this and the next belong to the timer's callback
    std::array<char, WDT_DUMP_TEXT_SIZE> dumpText;
    Mutex mutex;  // guards the next four; the callback never takes it
    OpenCount opens;
    bool running;
    u32 periodMs = kDefaultPeriodMs;
    Timer supervision;  // exists while running
    CharDevice device;
    ProcFile proc;
};

constinit ChipRegistry<WdtOps, ZEL_WDT_TYPE_COUNT> gWdtBackends;
constinit ModuleState<WdtModule> gWdtModule;

bool isEnabled(u32 type) { return (gWdtModule->typeMask >> type & 1) != 0; }

std::optional<u32> askRemainingMs()
{
    for (const Backend &backend : gWdtModule->backends) {
        u32 ms = 0;
        if (backend.ops->getRemainTime(ms) == 0)
            return ms;
    }
    return std::nullopt;
}

// ---- Supervision ----

void markCrash()
{
    const OutsideSymbol<u32()> getFlag("LOG_getCrashFlag");
    const OutsideSymbol<void(u32)> setFlag("LOG_setCrashFlag");
    if (getFlag && setFlag)
        setFlag(getFlag() | ZEL_CRASH_FLAG_WATCHDOG);
}

// After one warning the device counts as crashed, however well it is fed afterwards.
void WDT_timerCb()
{
    WdtModule &wdt = *gWdtModule;
    const std::optional<u32> remainingMs = askRemainingMs();
    if (!remainingMs || (*remainingMs > kWarnAtMs && wdt.havePrint == 0))
        return;

    markCrash();
    if (wdt.havePrint >= kMaxWarnings)
        return;
    ZEL_WARN("Watch dog will timeout after %d ms!", *remainingMs);
    if (!WDT_showKernelState())
        WDT_showTaskStack(wdt.dumpText.data());
    ++wdt.havePrint;
}

// ---- Commands. They run under the mutex. ----

int stopForRestart(Site site = {})
{
    gWdtModule->running = false;
    if (!gWdtModule->supervision.release())
        return ZEL_FAIL_AT(site, "Fail to delete watch dog timer!!");
    for (const Backend &backend : gWdtModule->backends) {
        if (backend.ops->stop() != 0)
            return ZEL_FAIL_AT(site, "WdtStop failed !(wdtId=%d)", backend.type);
    }
    if (isEnabled(ZEL_WDT_MCU))
        ZEL_INFO("ZEL_WDT_TYEE_MCU donot to stop.");
    return 0;
}

// The other enabled types are only fed and stopped.
int startLowestType(const WdtStartParam &param, Site site = {})
{
    const u32 type = std::countr_zero(gWdtModule->typeMask);
    const WdtOps *ops = gWdtBackends.find(type);
    if (!ops)
        return ZEL_FAIL_AT(site, "wdt not found !");
    return ops->start(param) == 0 ? 0 : ZEL_FAIL_AT(site, "WdtStart failed !(wdtId=%d)", type);
}

int WDT_start(const WdtStartParam &param)
{
    WdtModule &wdt = *gWdtModule;
    if (wdt.running && stopForRestart() != 0)
        return -1;

    wdt.periodMs = param.ms;
    Timer supervision;
    if (!supervision.create(callback<WDT_timerCb>(), JOQ_TIMER_PERIODIC, kSupervisionMs) || !supervision.start())
        return ZEL_FAIL("Fail to create timer!");
    if (startLowestType(param) != 0)
        return -1;
    wdt.supervision = std::move(supervision);
    wdt.running = true;
    return 0;
}

int WDT_feed()
{
    if (!gWdtModule->running)
        return 0;
    if (!gWdtModule->supervision.start())
        ZEL_ERROR("Fail to restart timer!");
    for (const Backend &backend : gWdtModule->backends) {
        if (backend.ops->feed() != 0)
            return ZEL_FAIL("WdtFeed failed !(wdtId=%d)", backend.type);
    }
    return 0;
}

int WDT_stop()
{
    if (!std::exchange(gWdtModule->running, false))
        return 0;
    if (!gWdtModule->supervision.release())
        return ZEL_FAIL("Fail to delete watch dog timer!");
    for (const Backend &backend : gWdtModule->backends) {
        if (backend.ops->stop() != 0)
            ZEL_ERROR("WdtStop failed !(wdtId=%d)", backend.type);
    }
    return 0;
}

u32 WDT_getRemainTime() { return gWdtModule->running ? askRemainingMs().value_or(0) : 0; }

// ---- The device ----

int WDT_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    WdtStartParam param{};

    const Lock lock(gWdtModule->mutex);
    switch (command) {
    case ZEL_WDT_FEED:
        if (!arg.read(param))
            return -1;
        return WDT_feed() == 0 ? 0 : ZEL_FAIL("feed watchdog failed !");
    case ZEL_WDT_GET_REMAINING:
        param.ms = WDT_getRemainTime();
        return arg.reply(param);
    case ZEL_WDT_START:
        if (!arg.read(param))
            return -1;
        return WDT_start(param) == 0 ? 0 : ZEL_FAIL("Fail to start watch dog !");
    case ZEL_WDT_STOP:
        return WDT_stop() == 0 ? 0 : ZEL_FAIL("Fail to stop watch dog !");
    default:
        ZEL_ERROR("Not support the cmd %u !", command);
        return 0;
    }
}

constexpr DeviceOps gWdtCdevOps{.open = countOpen<gWdtModule>, .release = countRelease<gWdtModule>, .ioctl = WDT_ioctl};

// ---- The proc file ----

void logHelp()
{
    ZEL_INFO("usage: ");
    ZEL_INFO("help :     echo h  >  /proc/joq_root/zel/zelWdt");
    ZEL_INFO("set Wdt start : echo s  time(ms) > /proc/joq_root/zel/zelWdt");
    ZEL_INFO("set Wdt end   : echo e > /proc/joq_root/zel/zelWdt");
    ZEL_INFO("set Wdt feed  : echo f > /proc/joq_root/zel/zelWdt");
}

int WDT_writeStats(CommandLine line)
{
    const Lock lock(gWdtModule->mutex);
    switch (line.letter()) {
    case 'h':
        logHelp();
        return 0;
    case 's':
        line.letter();  // the period begins at the third character
        return WDT_start({.ms = line.number(10).value_or(0)}) == 0 ? 0 : ZEL_FAIL("proc:  start wdt  failed!!");
    case 'e':
        return WDT_stop() == 0 ? 0 : ZEL_FAIL("proc:  stop  wdt  failed!!");
    case 'f':
        return WDT_feed() == 0 ? 0 : ZEL_FAIL("proc: feed wdt  failed!!");
    default:
        return ZEL_FAIL("command error!!");
    }
}

int WDT_readStats(ProcOutput out)
{
    const Lock lock(gWdtModule->mutex);
    out.print("watchdog state is %s,period :%dms\n", gWdtModule->running ? "run" : "stop", gWdtModule->periodMs);
    out.print("watchdog remain time is %dms\n", WDT_getRemainTime());
    return 0;
}

constexpr ProcOps kProcOps{.read = WDT_readStats, .write = WDT_writeStats};

}  // namespace

int ZEL_wdtRegister(u32 type, const WdtOps &ops)
{
    return gWdtBackends.add(type, &ops) ? 0 : ZEL_FAIL("wdtId %u too large !", type);
}

int ZEL_wdtInit()
{
    const auto *cfg = cfgRecord<ZEL_WdtCfg>(ModuleId::Wdt);
    if (!cfg)
        return ZEL_FAIL("Fail to get wdtCfg");

    auto wdt = gWdtModule.start(cfg->typeMask);
    if (!wdt->mutex.create())
        return ZEL_FAIL("Fail to create mutex!");
    for (u32 type = 0; type < ZEL_WDT_TYPE_COUNT; ++type) {
        const WdtOps *ops = gWdtBackends.find(type);
        if (ops && isEnabled(type) && !wdt->backends.open({type, ops}, *cfg))
            return ZEL_FAIL("OpOpen failed !(wdtId=%d)", type);
    }
    if (!wdt->device.create("zelWdt", gWdtCdevOps))
        return ZEL_FAIL("Fail to create cdev");
    if (!wdt->proc.add(ZEL_drvGetProcHandle(), "zelWdt", kProcOps))
        ZEL_WARN("JOQ_kProcAddFile error");
    ZEL_INFO("WDT proc Add JOQ_kProcAddFile ok!");
    return wdt.commit();
}

// An armed watchdog stays armed.
int ZEL_wdtExit()
{
    gWdtModule.reset();
    return 0;
}

}  // namespace zel
