// Brings up the buses of the platform record and parks their chip selects.
#include "core/platform/zel_platform.h"

#include "core/cfg/zel_cfg.h"
#include "core/platform/zel_xrUsb.h"
#include "lib/gpio.h"
#include "lib/i2c.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "lib/spi.h"

namespace zel {
namespace {

struct Platform {
    std::array<SpiBus, ZEL_MAX_SPI_BUSES> spi;
    std::array<I2cBus, ZEL_MAX_I2C_BUSES> i2c;
};
constinit ModuleState<Platform> gPlatform;

constexpr auto endsBuses = [](const auto &bus) { return bus.params.busId >= ZEL_PLATFORM_LIST_END; };
constexpr auto endsChipSelects = [](const ZEL_ChipSelectCfg &select) { return select.gpio >= ZEL_PLATFORM_LIST_END; };

// Keeps a chip off its bus until its own driver claims the pin, which holds its level meanwhile.
void parkChipSelect(const ZEL_ChipSelectCfg &cfg)
{
    const Gpio gpio(cfg.gpio);
    const u32 idleLevel = cfg.activeLevel == 1 ? 0 : 1;
    ZEL_INFO("init cs gpio%d to %d!", gpio.pin(), idleLevel);

    Pin pin;
    if (!pin.claimOutput(gpio)) {
        ZEL_ERROR("Fail to get cs gpio%d!", gpio.pin());
        return;
    }
    pin.set(idleLevel);
    if (!pin.release())
        ZEL_ERROR("Fail to put cs gpio%d!", gpio.pin());
}

bool startSpiBuses(const ZEL_PlatformCfg &cfg)
{
    auto bus = gPlatform->spi.begin();
    for (const ZEL_SpiBusCfg &entry : untilEndMark(cfg.spi, endsBuses)) {
        if (!bus++->init(entry.params)) {
            ZEL_ERROR("Fail to init spiBus%d", entry.params.busId);
            return false;
        }
        ZEL_INFO("Init spiBus%d  Successed!", entry.params.busId);
        if (entry.hasChipSelects == 1)
            std::ranges::for_each(untilEndMark(entry.chipSelects, endsChipSelects), parkChipSelect);
    }
    return true;
}

bool startI2cBuses(const ZEL_PlatformCfg &cfg)
{
    auto bus = gPlatform->i2c.begin();
    for (const ZEL_I2cBusCfg &entry : untilEndMark(cfg.i2c, endsBuses)) {
        if (!bus++->init(entry.params)) {
            ZEL_ERROR("Fail to init I2C%d", entry.params.busId);
            return false;
        }
        ZEL_INFO("Init I2CBus%d  Successed!", entry.params.busId);
    }
    return true;
}

}  // namespace

int ZEL_platInit()
{
    const auto *cfg = cfgRecord<const ZEL_PlatformCfg>(ModuleId::Platform);
    if (!cfg) {
        ZEL_ERROR("Fail to get  platform  init cfg params");
        return -1;
    }

    // Kept whatever follows: the buses before a failing one still serve their chips.
    gPlatform.start().commit();
    if (!startSpiBuses(*cfg) || !startI2cBuses(*cfg))
        return -1;
    return ZEL_xrUsbInit();
}

int ZEL_platExit()
{
    if (!gPlatform)
        return 0;

    for (SpiBus &bus : gPlatform->spi) {
        if (!bus.release())
            ZEL_ERROR("Fail to deinit spi Bus");
    }
    for (I2cBus &bus : gPlatform->i2c) {
        if (!bus.release())
            ZEL_ERROR("Fail to deinit i2c Bus");
    }
    gPlatform.reset();
    return ZEL_xrUsbExit();
}

}  // namespace zel
