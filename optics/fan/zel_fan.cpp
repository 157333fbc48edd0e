// The fans: one pin each, read and set through the misc device.
#include "optics/fan/zel_fan.h"

#include <zel/fan.h>
#include <zel/misc.h>

#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

struct Fan {
    u32 portId = 0;
    u32 level = 0;  // of state 0
    Pin pin;
};

struct FanModule {
    std::array<Fan, ZEL_FAN_MAX_FANS> fans;  // in the record's order
    u32 count = 0;
};

constinit ModuleState<FanModule> gFanModuleObj;

// A fan without a pin has nothing to act on.
int withFan(u32 portId, auto action, Site site = {})
{
    const auto module = gFanModuleObj.use();
    const auto matches = [portId](const Fan &fan) { return fan.portId == portId; };
    const Fan *fan = module ? findEntry(atMost(module->fans, module->count), matches) : nullptr;
    if (!fan)
        return ZEL_FAIL_AT(site, "Can't find this port %u", portId);
    return fan->pin.present() ? action(*fan) : 0;
}

int FAN_getCtrlState(FanCtrlParam &param)
{
    return withFan(param.portId, [&](const Fan &fan) {
        const std::optional<u32> level = fan.pin.level();
        if (!level)
            return ZEL_FAIL_AT("FAN_getCtrlState", "FAN getCtrlState failed !");
        param.state = *level == fan.level ? 0 : 1;
        return 0;
    });
}

int FAN_setCtrlState(const FanCtrlParam &param)
{
    return withFan(param.portId, [&](const Fan &fan) {
        if (!fan.pin.setActive(param.state == 0, fan.level))
            return ZEL_FAIL_AT("FAN_setCtrlState", "FAN setCtrlState failed !");
        return 0;
    });
}

int FAN_Init(const FanEntry &cfg, u32 index)
{
    ZEL_INFO("fan portId = %d", index);
    Fan &fan = gFanModuleObj->fans[index];
    fan.portId = cfg.portId;
    fan.level = cfg.level;
    ZEL_miscGetCbParams().OpGetFanCtrlState = FAN_getCtrlState;
    ZEL_miscGetCbParams().OpSetFanCtrlState = FAN_setCtrlState;
    ZEL_INFO("ZEL_FAN Init As Usual!");

    const Gpio gpio(cfg.gpio);
    if (!gpio.present())
        return 0;
    if (!fan.pin.claimOutput(gpio))
        return ZEL_FAIL("Get gpio %u failed !", gpio.word());
    gpio.set(inverse(fan.level));
    ZEL_INFO("get FAN gpio=%u,level=%u", gpio.pin(), gpio.level().value_or(0));
    ZEL_INFO("Get FAN pin: %u OK !", gpio.pin());
    return 0;
}

}  // namespace

int ZEL_fanInit()
{
    const auto *record = cfgRecord<const ZEL_FanCfg>(ModuleId::Fan);
    if (!record) {
        ZEL_WARN("Get fan cfg failed !");
        return 0;
    }

    auto module = gFanModuleObj.start();
    for (const FanEntry &cfg : untilEndMark(record->fans, [](const FanEntry &e) { return e.portId == ZEL_FAN_END; })) {
        const u32 index = module->count++;
        if (FAN_Init(cfg, index) != 0)
            ZEL_ERROR("FAN%d_init failed !", index);
    }
    return module.commit();
}

int ZEL_fanExit()
{
    if (!gFanModuleObj)
        return 0;
    gFanModuleObj.close();
    int result = 0;
    for (Fan &fan : gFanModuleObj->fans) {
        if (!fan.pin.release())
            result = ZEL_FAIL("FAN_PutPin failed !");
    }
    gFanModuleObj.reset();
    return result;
}

}  // namespace zel
