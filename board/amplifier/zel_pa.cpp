// The power amplifier's enable pin.
#include "board/amplifier/zel_pa.h"

#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "lib/gpio.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

struct Amplifier {
    const ZEL_PaCfg &cfg;
    Pin pin;
};
constinit ModuleState<Amplifier> g_pPADrvCfg;

// The pulses are far shorter than any sleep.
void waitHalfPulse(const ZEL_PaCfg &cfg)
{
    if (cfg.delayMode == ZEL_PA_DELAY_MICROSECONDS) {
        JOQ_udelay(cfg.delay);
        return;
    }
    for (s32 i = 0; i < static_cast<s32>(cfg.delay); ++i)
        asm volatile("" ::: "memory");  // keeps the loop
}

int ZEL_paOper(u32 enable)
{
    const auto amplifier = g_pPADrvCfg.use();
    if (!amplifier)
        return -1;
    const ZEL_PaCfg &cfg = amplifier->cfg;
    for (u32 pulse = 0; enable != 0 && pulse < cfg.pulseCount; ++pulse) {
        for (const bool active : {true, false}) {
            amplifier->pin.setActive(active, cfg.pulseLevel);
            waitHalfPulse(cfg);
        }
    }
    amplifier->pin.setActive(enable != 0, cfg.onLevel);
    return 0;
}

}  // namespace

int ZEL_paInit()
{
    ZEL_miscGetCbParams().OpPAOper = ZEL_paOper;
    const auto *cfg = cfgRecord<ZEL_PaCfg>(ModuleId::Pa);
    if (!cfg) {
        ZEL_WARN("Fail to get power amplifier configure!");
        return -1;
    }

    auto amplifier = g_pPADrvCfg.start(*cfg);
    const Gpio withoutGroup(Gpio(cfg->gpio).pin());
    if (!amplifier->pin.claimOutput(withoutGroup))
        return ZEL_FAIL("VEM_gpioGetPin failed!");
    amplifier->pin.set(cfg->pulseLevel);
    return amplifier.commit();
}

int ZEL_paDeinit()
{
    if (!g_pPADrvCfg)
        return 0;
    g_pPADrvCfg.close();
    const int result = g_pPADrvCfg->pin.release() ? 0 : ZEL_FAIL("Put pin %u failed !", g_pPADrvCfg->cfg.gpio);
    g_pPADrvCfg.reset();
    return result;
}

}  // namespace zel
