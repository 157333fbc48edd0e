// Door locks behind the microcontroller.
#include <zel/mcu.h>

#include "board/door/zel_door.h"
#include "core/cfg/zel_cfg.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "lib/sync.h"

namespace zel {
namespace {

constexpr u32 kLastDoor = 15;

constinit ModuleState<Mutex> gDoorMcuObj;

int DOORMCU_operate(u32 door, u32 open)
{
    if (door > kLastDoor)
        return ZEL_FAIL("door index %d is invalid.", door);
    const Lock lock(*gDoorMcuObj);
    return MCU_openDoor(door, open);
}

constexpr DoorOps kOps{.operate = DOORMCU_operate};

}  // namespace

int ZEL_doorMcuInit()
{
    if (!cfgPresent(ModuleId::Mcu)) {
        ZEL_WARN("Get mcu cfg failed!Can not init doorMcu!");
        return -1;
    }
    auto mutex = gDoorMcuObj.start();
    if (!mutex->create())
        return ZEL_FAIL("JOQ_mutexCreate failed !");
    if (ZEL_doorRegister(ZEL_DOOR_MCU, kOps) != 0)
        return ZEL_FAIL("ZEL_doorRegister mcu failed !");
    ZEL_DETAIL("ZEL_doorMcuInit OK");
    return mutex.commit();
}

int ZEL_doorMcuExit()
{
    gDoorMcuObj.reset();
    return 0;
}

}  // namespace zel
