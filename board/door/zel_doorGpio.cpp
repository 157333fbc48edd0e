// Door locks on pins. Claiming and releasing a pin keep its level, so only a request moves a lock.
#include "board/door/zel_door.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr u32 kMaxDoors = 4;

struct Door {
    const ZEL_DoorCfg *cfg;  // null for a free place
    Pin pin;
};
constinit ModuleState<std::array<Door, kMaxDoors>> gDoorGpioObj;

int DOORGPIO_init(const ZEL_DoorCfg &cfg)
{
    if (!Gpio(cfg.gpio).present()) {
        ZEL_INFO("cfg.gpioDoorCfg.doorGpio:ZEL_CFG_GPIO_INVA");
        return -1;
    }
    Door *door = findEntry(*gDoorGpioObj, [](const Door &each) { return !each.cfg; });
    if (!door)
        return ZEL_FAIL("There are %u doors already", kMaxDoors);

    ZEL_INFO("doorGpio : %d, pDoorCfgTmp: %p", cfg.gpio, &cfg);
    if (!door->pin.claimOutput(Gpio(cfg.gpio)))
        return ZEL_FAIL("VEM_gpioGetPin: %u failed !", cfg.gpio);
    door->cfg = &cfg;
    return 0;
}

int ZEL_doorGpioOperate(u32 number, u32 open)
{
    const Door *door = findEntry(*gDoorGpioObj, [&](const Door &each) { return each.cfg && each.cfg->door == number; });
    if (!door)
        return ZEL_FAIL("ZEL_doorGpioOperate err!");
    ZEL_INFO("io:%d,lev:%d", door->cfg->gpio, door->cfg->openLevel);
    return door->pin.setDirection(VEM_GPIO_OUTPUT) && door->pin.setActive(open != 0, door->cfg->openLevel) ? 0 : -1;
}

int DOORGPIO_close()
{
    bool released = true;
    for (Door &door : *gDoorGpioObj) {
        released &= door.pin.release();
        door.cfg = nullptr;
    }
    return released ? 0 : -1;
}

constexpr DoorOps kOps{.operate = ZEL_doorGpioOperate, .close = DOORGPIO_close, .init = DOORGPIO_init};

}  // namespace

int ZEL_doorGpioInit()
{
    auto doors = gDoorGpioObj.start();
    return ZEL_doorRegister(ZEL_DOOR_GPIO, kOps) == 0 ? doors.commit() : ZEL_FAIL("ZEL_doorRegister failed !");
}

int ZEL_doorGpioExit()
{
    gDoorGpioObj.reset();
    return 0;
}

}  // namespace zel
