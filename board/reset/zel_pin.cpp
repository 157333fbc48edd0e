// Tells applications whether the reset button is pressed.
#include "board/reset/zel_pin.h"

#include "core/cfg/zel_cfg.h"
#include "core/hwid/zel_hwid.h"
#include "core/misc/zel_misc.h"
#include "lib/gpio.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

struct ResetButton {
    const ZEL_RstStateCfg &cfg;
    Pin first;  // claimed unless the key module does that
    Pin second;
};
constinit ModuleState<ResetButton> gPinObj;

int PIN_getResetState(u32 &state)
{
    const auto button = gPinObj.use();
    if (!button)
        return -1;
    const ZEL_RstStateCfg &cfg = button->cfg;
    if (!Gpio(cfg.gpio).present())
        return 0;

    const std::optional<u32> level = Gpio(cfg.gpio).level();
    if (!level)
        return -1;
    if (cfg.mode != ZEL_RESET_TWO_PINS) {
        state = cfg.level == 1 ? inverse(*level) : *level;
        return 0;
    }

    const std::optional<u32> level2 = Gpio(cfg.gpio2).level();
    if (!level2)
        return -1;
    state = *level == cfg.level && *level2 == cfg.level2 ? 0 : 1;
    return 0;
}

int takePin(Pin &pin, Gpio gpio, Site site = {})
{
    if (!cfgPresent(ModuleId::Key) && !pin.claimInput(gpio))
        return ZEL_FAIL_AT(site, "Get gpio %u failed !", gpio.pin());
    ZEL_DETAIL("Get reset pin: %x OK !", gpio.pin());
    return 0;
}

}  // namespace

int ZEL_pinInit()
{
    const auto *cfg = cfgRecord<ZEL_RstStateCfg>(ModuleId::ResetState);
    if (!cfg) {
        ZEL_INFO("Get reset state cfg failed !");
        return 0;
    }

    ZelMiscCbTable &slots = ZEL_miscGetCbParams();
    if (isProduct("Sorbek")) {
        slots.OpGetResetState = nullptr;
        slots.OpGetResetSvac = PIN_getResetState;
    } else {
        slots.OpGetResetState = PIN_getResetState;
    }
    ZEL_DETAIL("ZEL_pinInit As Usual!");

    // The button can be read also when a claim fails.
    gPinObj.start(*cfg).commit();
    if (!Gpio(cfg->gpio).present())
        return 0;
    if (takePin(gPinObj->first, Gpio(cfg->gpio)) != 0)
        return -1;
    return cfg->mode == ZEL_RESET_TWO_PINS ? takePin(gPinObj->second, Gpio(cfg->gpio2)) : 0;
}

int ZEL_pinExit()
{
    gPinObj.reset();
    return 0;
}

}  // namespace zel
