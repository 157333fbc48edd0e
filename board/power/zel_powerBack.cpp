// The power-back pin, which is driven once at the load.
#include "board/power/zel_powerOn.h"
#include "core/cfg/zel_cfg.h"
#include "lib/gpio.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constinit ModuleState<Pin> gPowerBackObj;

}  // namespace

int ZEL_powerBackInit()
{
    const auto *cfg = cfgRecord<ZEL_PowerBackCfg>(ModuleId::PowerBack);
    if (!cfg) {
        ZEL_INFO("Get powerBack cfg failed !");
        return 0;
    }
    const Gpio gpio(cfg->gpio);
    if (!gpio.present()) {
        ZEL_INFO("ZEL_powerBackInit fail");
        return -1;
    }

    auto pin = gPowerBackObj.start();
    if (!pin->claimOutput(gpio))
        return ZEL_FAIL("Get gpio %u failed !", gpio.pin());
    if (!pin->set(cfg->level))
        return ZEL_FAIL("Set gpio %u failed !", gpio.pin());
    return pin.commit();
}

int ZEL_powerBackExit()
{
    const bool released = !gPowerBackObj || gPowerBackObj->release();
    gPowerBackObj.reset();
    return released ? 0 : -1;
}

}  // namespace zel
