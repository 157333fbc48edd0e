// The door class. A lock stays as it was last told: closing it again is up to the application.
#include "board/door/zel_door.h"

#include "board/alarm/zel_alarm.h"
#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "core/proc_root.h"
#include "lib/chip_registry.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "lib/sync.h"

namespace zel {
namespace {

struct DoorModule {
    std::span<const ZEL_DoorCfg> doors;
    Mutex mutex;  // held over every call into a backend
    AnnouncedProcFile proc;
};

constinit ChipRegistry<DoorOps, ZEL_DOOR_TYPE_COUNT> gDoorBackends;
constinit ModuleState<DoorModule> gDoorModuleObj;

const ZEL_DoorCfg *findDoor(std::span<const ZEL_DoorCfg> doors, u32 door, u32 open)
{
    for (u32 i = 0; i < doors.size(); ++i) {
        ZEL_INFO("index:%d,doorid:%d,open:%d", i, doors[i].door, open);
        if (doors[i].door == door)
            return &doors[i];
    }
    return nullptr;
}

int ZEL_openDoor(u32 door, u32 open)
{
    const auto module = gDoorModuleObj.use();
    if (!module)
        return -1;

    const Lock lock(module->mutex);
    const ZEL_DoorCfg *cfg = findDoor(module->doors, door, open);
    if (!cfg)
        return -1;
    const DoorOps *ops = gDoorBackends.find(cfg->type);
    if (!ops)
        return ZEL_FAIL("can not support open door!");
    return ops->operate(door, open) == 0 ? 0 : ZEL_FAIL("open door fail:doorId:%d,open:%d", door, open);
}

int DOOR_procRead(ProcOutput) { return 0; }

int DOOR_procWrite(CommandLine line)
{
    AlarmState inputs{};
    switch (line.letter()) {
    case 'A':
    case 'a':
        ALARM_getState(inputs);
        ZEL_INFO("alarmIn:%08x", inputs.mask);
        break;
    case 'O':
    case 'o':
        if (ZEL_openDoor(0, 1) != 0)
            ZEL_ERROR("ZEL_openDoor,index:0,1");
        break;
    case 'C':
    case 'c':
        if (ZEL_openDoor(0, 0) != 0)
            ZEL_ERROR("ZEL_openDoor,index:0,0");
        break;
    default:
        ZEL_ERROR("cmd is invalid!");
    }
    return 0;
}

constexpr ProcOps kProcOps{.read = DOOR_procRead, .write = DOOR_procWrite};

}  // namespace

int ZEL_doorRegister(u32 type, const DoorOps &ops)
{
    return gDoorBackends.add(type, &ops) ? 0 : ZEL_FAIL("doorTypeId %u too large !", type);
}

int ZEL_doorInit()
{
    ZEL_miscGetCbParams().OpOpenDoor = ZEL_openDoor;
    const auto all = cfgEntries<const ZEL_DoorCfg>(ModuleId::Door);
    if (all.empty()) {
        ZEL_INFO("Dev has No door Cfg!");
        return 0;
    }

    auto module = gDoorModuleObj.start(untilEndMark(all, [](const ZEL_DoorCfg &d) { return d.type >= ZEL_DOOR_END; }));
    if (!module->mutex.create())
        return ZEL_FAIL("JOQ_mutexCreate failed !");
    for (const ZEL_DoorCfg &door : module->doors) {
        const DoorOps *ops = gDoorBackends.find(door.type);
        if (ops && ops->init && ops->init(door) != 0)
            ZEL_ERROR("OpDoorInit err");
    }
    module->proc.add(ZEL_drvGetProcHandle(), "zelDoor", kProcOps);
    return module.commit();
}

int ZEL_doorExit()
{
    gDoorModuleObj.reset();
    for (u32 type = 0; type < ZEL_DOOR_TYPE_COUNT; ++type) {
        const DoorOps *ops = gDoorBackends.find(type);
        if (ops && ops->close && ops->close() != 0)
            ZEL_WARN("OpDoorExit err");
    }
    return 0;
}

}  // namespace zel
