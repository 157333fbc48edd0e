// Alarm outputs of which each is either a GPIO pin or one of the FPGA's.
#include "board/alarm/alarm_pins.h"
#include "board/alarm/zel_alarm.h"
#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "lib/module_state.h"

namespace zel {
namespace {

struct MixAlarmModule {
    const ZEL_MutiAlarmCfg &cfg;
    u32 count = listedPins(cfg.pins).size();
    std::array<Pin, ZEL_MIX_ALARM_MAX_OUTPUTS> pins;  // one that another module holds is driven all the same
};

constinit ModuleState<MixAlarmModule> gAlarmObj;

bool isOnFpga(u32 flags) { return (flags & ZEL_MIX_ALARM_FPGA) != 0; }

int MixAlarm_setState(const AlarmState &outputs)
{
    const auto alarm = gAlarmObj.use();
    if (!alarm)
        return 0;
    const ZEL_MutiAlarmCfg &cfg = alarm->cfg;
    const auto setOnFpga = ZEL_miscGetCbParams().OpFpgaSetAlarm;
    if (!setOnFpga && std::ranges::any_of(atMost(cfg.flags, alarm->count), isOnFpga))
        return ZEL_FAIL("fpga alarm operate function is null !");

    for (u32 output = 0; output < alarm->count; ++output) {
        const bool active = (outputs.mask >> output & 1) != 0;
        const u32 level = active ? cfg.activeLevels[output] : inverse(cfg.activeLevels[output]);
        if (!isOnFpga(cfg.flags[output]))
            alarm->pins[output].set(level);
        else if (setOnFpga)
            setOnFpga(cfg.pins[output], level);
    }
    return 0;
}

}  // namespace

int ZEL_mixAlarmInit()
{
    ZEL_miscGetCbParams().OpSetMixAlarm = MixAlarm_setState;
    const auto *cfg = cfgRecord<ZEL_MutiAlarmCfg>(ModuleId::MixAlarm);
    if (!cfg) {
        ZEL_BARE_WARN("Get MutiAlarm cfg failed !");
        return 0;
    }

    auto alarm = gAlarmObj.start(*cfg);
    for (u32 output = 0; output < alarm->count; ++output) {
        if (isOnFpga(cfg->flags[output]))
            continue;
        Pin &pin = alarm->pins[output];
        if (pin.claimOutput(Gpio(cfg->pins[output])))
            pin.setActive(false, cfg->activeLevels[output]);
        else
            ZEL_INFO("gpio %u has ben inited,but no problem !", pin.pin());
    }
    ZEL_INFO("ZEL_mixAlarmInit OK");
    return alarm.commit();
}

int ZEL_mixAlarmExit()
{
    if (!gAlarmObj)
        return 0;
    gAlarmObj.close();
    const bool released = releaseAll(gAlarmObj->pins);
    gAlarmObj.reset();
    return released ? 0 : ZEL_FAIL("alarmExit gpioOut failed !");
}

}  // namespace zel
