// /dev/zelPoweron: switches the supplies of single peripherals.
#include "board/power/zel_powerOn.h"

#include "board/bridge/zel_i2c2uart.h"
#include "board/com/zel_com.h"
#include "core/cfg/zel_cfg.h"
#include "lib/byte_order.h"
#include "lib/counted_opens.h"
#include "lib/gpio.h"
#include "lib/i2c.h"
#include "lib/memory.h"
#include "lib/module_state.h"
#include "optics/dac/zel_dac.h"

namespace zel {
namespace {

constexpr u32 kI2cTimeoutMs = 1000;
constexpr CopyErrors kCopyErrors{"Copy data from user failed !", "Copy data to user failed !"};

struct Command {
    u8 number;
    u8 moduleType;
};

constexpr Command kCommands[] = {
    {0x01, 1},  {0x02, 2},  {0x03, 3},  {0x04, 4},  {0x05, 8},  {0x06, 9},  {0x07, 10},
    {0x08, 11}, {0x09, 12}, {0x0A, 19}, {0x0B, 21}, {0x0C, 22}, {0x0D, 23}, {0x0E, 17},
    {0x0F, 24}, {0x10, 25}, {0x11, 26}, {0x12, 27}, {0x13, 29}, {0x14, 18}, {0x15, 31},
    {0x16, 32}, {0x17, 33}, {0x18, 34}, {0x1C, 13}, {0x1D, 38}, {0x1E, 39}, {0x22, 30},
};

struct Supply {
    const ZEL_SpecialPowerOnCfg *cfg = nullptr;
    Pin pin;
    I2cDevice controller;
};

struct PowerOn {
    Buffer<Supply> supplies;
    Mutex mutex;
    OpenCount opens;
    CharDevice device;
};
constinit ModuleState<PowerOn> gPowerOnObj;

int drive(const Supply &supply, bool on)
{
    if (!supply.pin.setActive(on, supply.cfg->activeLevel))
        return ZEL_FAIL("VEM_gpioSetLevel: %d , level = %d ", supply.pin.pin(), on);
    return 0;
}

int writeController(const Supply &supply, bool on)
{
    const auto &i2c = supply.cfg->by.i2c;
    const auto &values = on ? i2c.onValues : i2c.offValues;
    const u8 first[] = {byteOf(i2c.registers[0], 0), byteOf(values[0], 0)};
    const u8 second[] = {byteOf(i2c.registers[1], 0), byteOf(values[1], 0)};
    if (!supply.controller.transfer(i2cWrite(first, kI2cTimeoutMs), i2cWrite(second, kI2cTimeoutMs)))
        return ZEL_FAIL("Fail to set bat transportation mode.");
    return 0;
}

int switchSupply(const Supply &supply, bool on)
{
    const ZEL_SpecialPowerOnCfg &cfg = *supply.cfg;
    const bool high = on == (cfg.activeLevel != 0);
    switch (cfg.way) {
    case ZEL_POWER_BY_GPIO:
        if (cfg.by.pin.onExpander != 0)
            return setExpanderPin(cfg.by.pin.gpio, high) ? 0 : -1;
        return drive(supply, on);
    case ZEL_POWER_BY_DAC:
        if (ZEL_dacOutput(cfg.by.dac.chip, {cfg.by.dac.channel, high ? kDacFullScale : 0}) != 0)
            return ZEL_FAIL("Fail to set dacChip%d chn %d Power.", cfg.by.dac.chip, cfg.by.dac.channel);
        return 0;
    case ZEL_POWER_BY_I2C:
        return writeController(supply, on);
    default:
        return 0;
    }
}

int POWERON_ctrl(u32 moduleType, bool on)
{
    const Supply *supply = findEntry(gPowerOnObj->supplies.span(),
                                     [moduleType](const Supply &each) { return each.cfg->moduleType == moduleType; });
    return supply ? switchSupply(*supply, on) : ZEL_FAIL("Unconfig moduleType %d", moduleType);
}

const ZEL_ComPort *findPtzPort(const ZEL_ComPortCfg &ports, u32 index)
{
    for (const ZEL_ComPort &port : comPortsOf(ports)) {
        if (port.function == ZEL_COM_FUNCTION_PTZ && index-- == 0)
            return &port;
    }
    return nullptr;
}

int POWERON_ctrl_ext(u32 moduleType, const PowerOnRequest &request)
{
    const auto *ports = cfgRecord<ZEL_ComPortCfg>(ModuleId::ComPort);
    if (!ports)
        return ZEL_FAIL("Get comPort Cfg failed !");
    const ZEL_ComPort *port = findPtzPort(*ports, request.ptzIndex);
    if (!port)
        return ZEL_FAIL("can not find PTZ port!");
    ZEL_ERROR("POWERON_ctrl_ext port : %d!", port->portId);
    ZEL_ERROR("moduleType = %d port = %d!", moduleType, port->portId);

    for (const Supply &supply : gPowerOnObj->supplies) {
        if (supply.cfg->moduleType != moduleType)
            continue;
        if (supply.cfg->portId == ZEL_POWER_ANY_PORT)
            return POWERON_ctrl(moduleType, request.state != 0);
        if (supply.cfg->portId == port->portId) {
            ZEL_INFO("POWERON_ctrl_ext set port : %d", port->portId);
            ZEL_INFO("POWERON_ctrl_ext set powerOnGpio : %d", Gpio(supply.cfg->by.pin.gpio).pin());
            return switchSupply(supply, request.state != 0);
        }
    }
    return -1;
}

int POWERON_ioctl(DeviceFile, u32 number, UserPtr address)
{
    PowerOnRequest request;
    if (!IoctlArg(address, kCopyErrors).read(request))
        return -1;
    const Command *command =
        findEntry(kCommands, [number](const Command &each) { return ZEL_POWER_ON_COMMAND(each.number) == number; });
    if (!command) {
        ZEL_ERROR("The cmd %u is invalid ", number);
        return 0;  // applications try commands that a board may lack
    }

    const u32 type = command->moduleType;
    const bool byPort = type == ZEL_POWER_TYPE_PORT_FIRST || type == ZEL_POWER_TYPE_PORT_SECOND;
    const Lock lock(gPowerOnObj->mutex);
    if ((byPort ? POWERON_ctrl_ext(type, request) : POWERON_ctrl(type, request.state != 0)) != 0)
        return ZEL_FAIL("poweron crtl failed!");
    return 0;
}

constexpr auto POWERON_open = countOpen<gPowerOnObj>;
constexpr auto POWERON_close = countRelease<gPowerOnObj>;
constexpr DeviceOps gPowerOnCdevOps{.open = POWERON_open, .release = POWERON_close, .ioctl = POWERON_ioctl};

int startPin(Supply &supply)
{
    const ZEL_SpecialPowerOnCfg &cfg = *supply.cfg;
    if (!supply.pin.claimOutput(Gpio(cfg.by.pin.gpio)))
        return ZEL_FAIL("VEM_gpioGetPin:%d failed!!", supply.pin.pin());

    const bool on = cfg.onAtStart != 0;
    if (cfg.resetAtStart == 1) {
        if (!supply.pin.setActive(!on, cfg.activeLevel))
            ZEL_ERROR("powerOnReset:%d falsed!!", supply.pin.pin());
        JOQ_msleep(cfg.resetMs);
    }
    drive(supply, on);
    ZEL_DETAIL("powerOnGpio:%d, powerOnLevel:%d ", supply.pin.pin(), on ? cfg.activeLevel : inverse(cfg.activeLevel));
    return 0;
}

int startSupply(Supply &supply, const ZEL_SpecialPowerOnCfg &cfg)
{
    supply.cfg = &cfg;
    if (cfg.way == ZEL_POWER_BY_GPIO && cfg.by.pin.onExpander == 0)
        return startPin(supply);
    if (cfg.way == ZEL_POWER_BY_I2C && !supply.controller.create(cfg.by.i2c.bus, cfg.by.i2c.address))
        return ZEL_FAIL("Fail to init I2C%d Device%d", cfg.by.i2c.bus, cfg.by.i2c.address);
    return 0;
}

}  // namespace

int ZEL_powerOnInit()
{
    if (!cfgPresent(ModuleId::PowerOn)) {
        ZEL_WARN("Get poweron cfg failed !");
        return 0;
    }
    const auto all = cfgEntries<ZEL_SpecialPowerOnCfg>(ModuleId::PowerOn);
    if (all.empty()) {
        ZEL_DETAIL("Not need special Power On !");
        return 0;
    }
    const auto entries = untilEndMark(all, [](const auto &entry) { return entry.moduleType == ZEL_POWER_TYPE_END; });
    if (const auto *bad = findEntry(entries, [](const auto &entry) { return entry.moduleType > ZEL_POWER_TYPE_END; }))
        return ZEL_FAIL("pTmpcfg->moduleType %d too large! Should be less than %d ", bad->moduleType,
                        ZEL_POWER_TYPE_END);

    auto powerOn = gPowerOnObj.start();
    if (!powerOn->supplies.allocate(entries.size()))
        return ZEL_FAIL("Mem alloc failed !");
    for (u32 i = 0; i < entries.size(); ++i) {
        if (startSupply(powerOn->supplies[i], entries[i]) != 0)
            return -1;
    }
    if (!powerOn->mutex.create())
        return ZEL_FAIL("Create mutex failed !");
    if (!powerOn->device.create("zelPoweron", gPowerOnCdevOps))
        return ZEL_FAIL("Create cdev failed !");
    return powerOn.commit();
}

int ZEL_powerOnExit()
{
    if (!gPowerOnObj)
        return 0;
    int result = gPowerOnObj->device.release() ? 0 : -1;
    for (Supply &supply : gPowerOnObj->supplies) {
        if (!supply.pin.release())
            result = ZEL_FAIL("VEM_gpioPutPin: %d failed !", supply.pin.pin());
    }
    // A mutex that cannot be deleted fails the stop as the device does.
    const bool unlocked = gPowerOnObj->mutex.release();
    gPowerOnObj.reset();
    return unlocked ? result : -1;
}

}  // namespace zel
