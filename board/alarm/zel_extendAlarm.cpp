// The extended alarm class: merges what its backends report, and hands requests on to them.
#include "board/alarm/zel_extendAlarm.h"

#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "lib/chip_registry.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "lib/sync.h"

namespace zel {
namespace {

// The bits that belong to a backend.
struct TypeMasks {
    u32 inputs;
    u32 outputs;
};

struct ExtendAlarmModule {
    std::array<TypeMasks, ZEL_ALARM_TYPE_NR> masks{};
    Mutex mutex;  // guards the state and every call into a backend
    u32 state = 0;
};

constinit ChipRegistry<AlarmExtendOps, ZEL_ALARM_TYPE_NR> gBackends;
constinit ModuleState<ExtendAlarmModule> gAlarmModuleObj;

// Calls visit(type, operation) for each backend that has the operation, until one fails.
int forEachBackend(auto slot, auto visit, Site site = {})
{
    for (u32 type = 0; type < ZEL_ALARM_TYPE_NR; ++type) {
        const AlarmExtendOps *ops = gBackends.find(type);
        if (!ops || !(ops->*slot))
            continue;
        if (const int result = visit(type, ops->*slot); result != 0) {
            ZEL_ERROR_AT(site, "OpAlarmSet Fail,Type: %d  !", type);
            return result;
        }
    }
    return 0;
}

void openEntry(const ZEL_AlarmExtendCfg &entry, TypeMasks &masks, Site site = {})
{
    const AlarmExtendOps *ops = gBackends.find(entry.alarmType);
    if (!ops || !ops->open)
        return;
    if (ops->open(entry) != 0)
        ZEL_ERROR_AT(site, "OpAlarmOpen fail");
    (entry.direction == ZEL_ALARM_OUTPUT ? masks.outputs : masks.inputs) |= entry.mask;
}

}  // namespace

extern "C" int ALARM_extendGetState(AlarmState *inputs)
{
    if (!inputs)
        return ZEL_FAIL("Input params is null !");
    const auto alarms = gAlarmModuleObj.use();
    if (!alarms)
        return -1;

    const Lock lock(alarms->mutex);
    forEachBackend(&AlarmExtendOps::get, [&](u32 type, auto get) {
        // Some links fail whenever they have no news, so a failure leaves the bits as they were.
        const u32 own = alarms->masks[type].inputs;
        if (u32 word = 0; get(word) == 0)
            alarms->state = (alarms->state & ~own) | (word & own);
        return 0;
    });
    inputs->mask = alarms->state;
    return 0;
}

int ALARM_extendSetState(const AlarmState &outputs)
{
    const auto alarms = gAlarmModuleObj.use();
    if (!alarms)
        return -1;

    const Lock lock(alarms->mutex);
    return forEachBackend(&AlarmExtendOps::set, [&](u32 type, auto set) {
        return set(outputs.mask & alarms->masks[type].outputs, outputs.mask);
    });
}

extern "C" int ALARM_extendSetPirThr(const AlarmPirThrParam *thresholds)
{
    if (!thresholds)
        return ZEL_FAIL("Input params is null !");
    const auto alarms = gAlarmModuleObj.use();
    if (!alarms)
        return ZEL_FAIL("Is not init!");

    const Lock lock(alarms->mutex);
    return forEachBackend(&AlarmExtendOps::setPirThr, [&](u32, auto setPirThr) { return setPirThr(*thresholds); });
}

int ZEL_alarmRegister(u32 type, const AlarmExtendOps &ops)
{
    return gBackends.add(type, &ops) ? 0 : ZEL_FAIL("alarmTypeId %u too large !", type);
}

int ZEL_extendAlarmInit()
{
    ZelMiscCbTable &slots = ZEL_miscGetCbParams();
    slots.OpGetExtendAlarm = [](AlarmState &inputs) { return ALARM_extendGetState(&inputs); };
    slots.OpSetExtendAlarm = ALARM_extendSetState;
    slots.OpSetPirThr = [](const AlarmPirThrParam &thresholds) { return ALARM_extendSetPirThr(&thresholds); };

    if (!cfgPresent(ModuleId::AlarmExtend)) {
        ZEL_BARE_WARN("Get alarm cfg failed !");
        return -1;
    }

    auto alarms = gAlarmModuleObj.start();
    if (!alarms->mutex.create())
        return ZEL_FAIL("JOQ_mutexCreate failed !");
    const auto isEnd = [](const ZEL_AlarmExtendCfg &entry) { return entry.alarmType >= ZEL_ALARM_TYPE_NR; };
    for (const auto &entry : untilEndMark(cfgEntries<ZEL_AlarmExtendCfg>(ModuleId::AlarmExtend), isEnd))
        openEntry(entry, alarms->masks[entry.alarmType]);
    return alarms.commit();
}

int ZEL_extendAlarmExit()
{
    gAlarmModuleObj.reset();
    forEachBackend(&AlarmExtendOps::close, [](u32, auto close) {
        close();
        return 0;
    });
    return 0;
}

}  // namespace zel
