// The SoC's own watchdog.
#include <vem.h>

#include "board/wdt/zel_wdt.h"
#include "lib/log.h"

namespace zel {
namespace {

int WDTSOFTWARE_open(const ZEL_WdtCfg &) { return 0; }

int WDTSOFTWARE_close() { return 0; }

int WDTSOFTWARE_feed() { return VEM_watchdogFeed() == 0 ? 0 : ZEL_FAIL("Feed wdt failed !"); }

int WDTSOFTWARE_start(const WdtStartParam &param)
{
    if (VEM_watchdogSetTimeout(param.ms) != 0)
        return ZEL_FAIL("Set wdt timeout failed !");
    if (VEM_watchdogEnable() != 0)
        return ZEL_FAIL("Enable wdt failed !");
    return WDTSOFTWARE_feed();
}

int WDTSOFTWARE_stop() { return VEM_watchdogDisable() == 0 ? 0 : ZEL_FAIL("Stop wdt failed !"); }

int WDTSOFTWARE_getRemainTime(u32 &ms)
{
    return VEM_watchdogGetRemainingTime(&ms) == 0 ? 0 : ZEL_FAIL("Read wdt remaining time failed !");
}

constexpr WdtOps kOps{
    .open = WDTSOFTWARE_open,
    .close = WDTSOFTWARE_close,
    .start = WDTSOFTWARE_start,
    .stop = WDTSOFTWARE_stop,
    .feed = WDTSOFTWARE_feed,
    .getRemainTime = WDTSOFTWARE_getRemainTime,
};

}  // namespace

int ZEL_wdtSoftwareInit() { return ZEL_wdtRegister(ZEL_WDT_SOC, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register WDT"); }

int ZEL_wdtSoftwareExit() { return 0; }

}  // namespace zel
