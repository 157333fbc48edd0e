// An external watchdog chip. It runs by itself, cannot be asked for its time, and is fed by a low pulse on a pin.
#include "board/wdt/zel_wdt.h"
#include "lib/gpio.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr u32 kPulseUs = 2;

constinit ModuleState<Pin> gWdtHardwareModule;  // from open to close

int WDTHARDWARE_open(const ZEL_WdtCfg &cfg)
{
    auto pin = gWdtHardwareModule.start();
    if (!pin->claimOutput(Gpio(cfg.feedGpio)))
        return ZEL_FAIL("Hwdt Get gpiopin%u failed !", pin->pin());
    return pin.commit();
}

int WDTHARDWARE_close()
{
    gWdtHardwareModule.reset();
    return 0;
}

int WDTHARDWARE_start(const WdtStartParam &) { return 0; }

int WDTHARDWARE_stop() { return 0; }

int WDTHARDWARE_feed()
{
    if (!gWdtHardwareModule->set(0))
        return ZEL_FAIL("Fail to Set pin  level to 0");
    JOQ_udelay(kPulseUs);
    return gWdtHardwareModule->set(1) ? 0 : ZEL_FAIL("Fail to Set pin  level to 1");
}

int WDTHARDWARE_getRemainTime(u32 &) { return -1; }

constexpr WdtOps kOps{
    .open = WDTHARDWARE_open,
    .close = WDTHARDWARE_close,
    .start = WDTHARDWARE_start,
    .stop = WDTHARDWARE_stop,
    .feed = WDTHARDWARE_feed,
    .getRemainTime = WDTHARDWARE_getRemainTime,
};

}  // namespace

int ZEL_wdtHardwareInit() { return ZEL_wdtRegister(ZEL_WDT_GPIO, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register WDT"); }

int ZEL_wdtHardwareExit() { return 0; }

}  // namespace zel
