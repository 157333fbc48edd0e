// The shutdown backend for boards on which a pin cuts the power.
#include "board/power/zel_shutDown.h"
#include "lib/gpio.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr u32 kLastWordsMs = 100;  // for the log line to get out

struct PowerCut {
    u32 activeLevel;
    Pin pin;
};
constinit ModuleState<PowerCut> gPowerCut;

int ZEL_shutDownByGpioOpen(const ZEL_ShutDownBackendCfg &cfg)
{
    auto cut = gPowerCut.start(cfg.pin.activeLevel);
    if (cfg.pin.gpio < VEM_GPIO_NONE) {
        // Set ahead of the claim too: an output that started at the active level would switch the board off.
        const Gpio gpio(cfg.pin.gpio);
        gpio.set(inverse(cut->activeLevel));
        if (!cut->pin.claimOutput(gpio))
            return ZEL_FAIL("VEM_gpioGetPin: %u failed !", cfg.pin.gpio);
        if (!gpio.set(inverse(cut->activeLevel)))
            return ZEL_FAIL("VEM_gpioSetLevel failed!");
    }
    ZEL_DETAIL("ZEL_shutDownInit:%u,%u !", cfg.pin.gpio, cfg.pin.activeLevel);
    return cut.commit();
}

int ZEL_shutDownByGpioClose()
{
    gPowerCut.reset();
    return 0;
}

int SHUTDOWN_byGpio()
{
    const PowerCut &cut = *gPowerCut;
    if (!cut.pin.claimed())
        return 0;
    ZEL_INFO("shutdown system by gpio:%u ,level:%u !", cut.pin.word(), cut.activeLevel);
    JOQ_msleep(kLastWordsMs);
    return cut.pin.set(cut.activeLevel) ? 0 : -1;
}

constexpr ShutDownOps kOps{
    .shutdown = SHUTDOWN_byGpio, .open = ZEL_shutDownByGpioOpen, .close = ZEL_shutDownByGpioClose};

}  // namespace

int ZEL_shutDownByGpioInit()
{
    return ZEL_shutDownRegister(ZEL_SHUTDOWN_BY_GPIO, &kOps) == 0 ? 0 : ZEL_FAIL("ZEL_shutDownRegister failed !");
}

int ZEL_shutDownByGpioExit() { return 0; }

}  // namespace zel
