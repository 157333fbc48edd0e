// Powers the cellular modems up after the load, and switches them on request.
#include "board/modem/zel_3g.h"

#include <zel/voltage.h>

#include "board/bridge/zel_i2c2uart.h"
#include "core/cfg/zel_cfg.h"
#include "core/hwid/zel_hwid.h"
#include "core/misc/zel_misc.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "lib/sync.h"
#include "lib/thread.h"

namespace zel {
namespace {

constexpr u32 kResetMs = 100;
constexpr u32 kPowerPulseMs = 300;
constexpr u32 kDischargeMs = 3000;

struct ModemPins {
    Pin power;
    Pin reset;
};

struct Modems {
    ZEL_3gCfg cfg;
    std::array<ModemPins, ZEL_MODEM_MAX_STARTED> pins;
    WaitObject started;  // each waiter passes the wake-up on
    Thread startUp;

    [[nodiscard]] std::span<const ZEL_3gModemCfg> list() const
    {
        return untilEndMark(cfg.modems, [](const ZEL_3gModemCfg &modem) {
            return !Gpio(modem.powerGpioCfg).present() && !Gpio(modem.resetGpio).present();
        });
    }
};
constinit ModuleState<Modems> g3gObj;

bool hasOnePinForBoth(const ZEL_3gModemCfg &modem)
{
    return modem.onExpander == 0 && Gpio(modem.powerGpioCfg).pin() == Gpio(modem.resetGpio).pin();
}

// Holds the pin at the other level for a time, and leaves it at this one.
void settleAt(Gpio gpio, u32 level, u32 afterMs) { gpio.pulse(inverse(level), afterMs); }

int startModem(u32 index, const ZEL_3gModemCfg &modem, ModemPins &pins)
{
    const Gpio power(modem.powerGpioCfg);
    const Gpio reset(modem.resetGpio);
    ZEL_DETAIL("3g init: powerGpioCfg = %d ", power.word());
    ZEL_DETAIL("         resetGpio = %d ", reset.word());
    if (modem.onExpander != 0)
        return 0;
    if (isProduct("Havrin")) {
        if (!pins.power.claimOutput(power))
            return ZEL_FAIL("Get power gpio %u failed when do 3g init", power.pin());
        settleAt(power, modem.powerLevel, kDischargeMs);
        return 0;
    }

    if (reset.present()) {
        if (!pins.reset.claimOutput(reset))
            return ZEL_FAIL("Get reset gpio %u failed when do 3g init", reset.pin());
        settleAt(reset, modem.resetLevel, kResetMs);
        ZEL_INFO("3g module %d reset through set gpio %u to level %u", index, reset.pin(), modem.resetLevel);
    }
    if (!power.present())
        return 0;

    if (hasOnePinForBoth(modem)) {
        power.set(inverse(modem.powerLevel));
        JOQ_msleep(kDischargeMs);
    } else if (!pins.power.claimOutput(power)) {
        return ZEL_FAIL("Get power gpio %u failed when do 3g init", power.pin());
    }
    if (g3gObj->cfg.voltageControl != 1)
        settleAt(power, modem.powerLevel, kPowerPulseMs);
    ZEL_INFO("3g module %d power on through set gpio %u to level %u", index, power.pin(), modem.powerLevel);
    return 0;
}

void ZEL_3gPwrOnThr(Modems &modems)
{
    const auto list = atMost(modems.list(), ZEL_MODEM_MAX_STARTED);
    for (u32 i = 0; i < list.size() && !JOQ_thrShouldStop(); ++i) {
        if (startModem(i, list[i], modems.pins[i]) != 0)
            break;
    }
    modems.started.wake();
}

bool switchPower(const ZEL_3gModemCfg &modem, bool on)
{
    if (modem.onExpander == 0)
        return Gpio(modem.powerGpioCfg).setActive(on, modem.powerLevel);
    const std::optional<u8> before = setExpanderPin(modem.powerGpioCfg, on == (modem.powerLevel != 0));
    if (before && !on)
        ZEL_INFO("OpGetI2C2UARTState %x", *before);
    return before.has_value();
}

int switchModem(const ZEL_3gModemCfg &modem, bool on)
{
    const Gpio reset(modem.resetGpio);
    const bool resetDriven = !reset.present() || reset.set(on ? modem.resetLevel : modem.resetLevel != 1);
    if (!Gpio(modem.powerGpioCfg).present())
        return resetDriven ? 0 : -1;
    if (hasOnePinForBoth(modem))
        JOQ_msleep(kDischargeMs);

    if (!switchPower(modem, on))
        return -1;
    ZEL_INFO("%s", on ? "ZEL_3G_POWER_ON" : "ZEL_3G_POWER_OFF");
    if (!on)
        JOQ_msleep(kDischargeMs);
    return 0;
}

bool isSupplyLow()
{
    const auto getState = ZEL_miscGetCbParams().OpGetVolState;
    return getState && getState() == ZEL_VOL_LOW;
}

int ZEL_3gPowerOnOff(const ModemPowerParam &request)
{
    if (request.index >= ZEL_MODEM_ENTRIES)
        return ZEL_FAIL("Unknown cfg item: %u !", request.index);
    const auto modems = g3gObj.use();
    // The start-up would undo a switch that came ahead of it.
    if (!modems || modems->started.wait() != WaitResult::Woken)
        return -1;
    modems->started.wake();

    const bool on = request.cmd == ZEL_MODEM_POWER_ON;
    if (modems->cfg.voltageControl == 1 && isSupplyLow() && on) {
        ZEL_WARN("The power is low, 3g power is not on");
        return 0;
    }
    if (request.index >= modems->list().size())
        return 0;
    if (!on && request.cmd != ZEL_MODEM_POWER_OFF)
        return ZEL_FAIL("Unknown ZEL_3gPowerCmd: %d !", request.cmd);
    return switchModem(modems->cfg.modems[request.index], on);
}

}  // namespace

int ZEL_3gGetCfg(ZEL_3gCfg &cfg)
{
    const auto modems = g3gObj.use();
    cfg = modems ? modems->cfg : ZEL_3gCfg{};
    return 0;
}

int ZEL_3gInit()
{
    ZEL_miscGetCbParams().Op3gPowerOnOff = ZEL_3gPowerOnOff;
    const auto *cfg = cfgRecord<ZEL_3gCfg>(ModuleId::Modem);
    if (!cfg) {
        ZEL_WARN("%s", cfgPresent(ModuleId::Modem) ? "  this device does not  have 3g cfg !!" : "Get 3g cfg failed !");
        return 0;
    }

    auto modems = g3gObj.start(*cfg);
    if (!modems->started.create() || !modems->startUp.start("zel3gPwrOn", callback<ZEL_3gPwrOnThr>(*modems))) {
        ZEL_ERROR("3g thread create failed!");
        if (!modems->started)
            return 0;
        modems->started.wake();
    }
    return modems.commit();
}

int ZEL_3gExit()
{
    if (!g3gObj)
        return 0;
    g3gObj->startUp.release();
    g3gObj.close();

    int result = 0;
    for (ModemPins &pins : g3gObj->pins) {
        for (Pin *pin : {&pins.reset, &pins.power}) {
            if (!pin->release())
                result = ZEL_FAIL("Put pin %u failed !", pin->pin());
        }
    }
    g3gObj.reset();
    return result;
}

}  // namespace zel
