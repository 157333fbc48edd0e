// Resets and powers the GPS receivers at load, and lets the misc device hold one in reset.
#include "optics/gps/zel_gps.h"

#include <zel/gps.h>
#include <zel/misc.h>

#include "core/cfg/zel_cfg.h"
#include "core/hwid/zel_hwid.h"
#include "core/misc/zel_misc.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr u32 kResetPulseMs = 100;
constexpr u32 kPowerDownMs = 3000;  // for a receiver's supply to drain

struct Receiver {
    ZEL_GpsReceiverCfg cfg{};
    Pin power;  // not claimed when the reset pin serves as both
    Pin reset;
};

// It does not change after the Init, so it needs no lock.
constinit ModuleState<std::array<Receiver, ZEL_GPS_MAX_RECEIVERS>> gGpsObj;

bool endsList(const ZEL_GpsReceiverCfg &cfg)
{
    return !Gpio(cfg.powerGpio).present() && !Gpio(cfg.resetGpio).present();
}

bool sharesPin(const ZEL_GpsReceiverCfg &cfg)
{
    const Gpio power(cfg.powerGpio);
    const Gpio reset(cfg.resetGpio);
    return power.present() && reset.present() && power.pin() == reset.pin();
}

int claim(Pin &pin, Gpio gpio, Site site = {})
{
    return pin.claimOutput(gpio) ? 0 : ZEL_FAIL_AT(site, "Get gpio %u failed !", gpio.pin());
}

int startReceiver(Receiver &receiver, const ZEL_GpsReceiverCfg &cfg)
{
    ZEL_DETAIL("Gps init: powerGpioCfg = %d ", cfg.powerGpio);
    ZEL_DETAIL("Gps init: resetGpioCfg = %d ", cfg.resetGpio);
    receiver.cfg = cfg;

    if (const Gpio reset(cfg.resetGpio); reset.present()) {
        if (claim(receiver.reset, reset) != 0)
            return -1;
        reset.pulse(inverse(cfg.runningLevel), kResetPulseMs);
    }

    const Gpio power(cfg.powerGpio);
    if (!power.present())
        return 0;
    if (sharesPin(cfg)) {
        power.setActive(false, cfg.powerOnLevel);
        JOQ_msleep(kPowerDownMs);
    } else if (claim(receiver.power, power) != 0) {
        return -1;
    }
    const bool powered = cfg.powerMode != ZEL_GPS_POWERED_BY_KEYBOARD_FLAG || ZEL_getHwidInfo(HwidInfo::Keyboard) != 0;
    power.setActive(powered, cfg.powerOnLevel);
    return 0;
}

// Despite its name it drives the reset pin, which applications rely on.
int ZEL_GpsPowerOnOff(const GpsPowerParam &request)
{
    if (request.index >= ZEL_GPS_MAX_RECEIVERS)
        return ZEL_FAIL("Unknown cfg item: %u !", request.index);
    const auto receivers = gGpsObj.use();
    if (!receivers || !(*receivers)[request.index].reset.claimed())
        return 0;

    const Receiver &receiver = (*receivers)[request.index];
    switch (request.cmd) {
    case ZEL_GPS_POWER_ON:
        return receiver.reset.set(receiver.cfg.runningLevel) ? 0 : -1;
    case ZEL_GPS_POWER_OFF: {
        const bool driven = receiver.reset.set(inverse(receiver.cfg.runningLevel));
        if (sharesPin(receiver.cfg))
            JOQ_msleep(kPowerDownMs);
        return driven ? 0 : -1;
    }
    default:
        return ZEL_FAIL("Unknown ZEL_GpsPowerCmd: %d !", request.cmd);
    }
}

int release(Pin &pin, Site site = {})
{
    return pin.release() ? 0 : ZEL_FAIL_AT(site, "Put pin %u failed !", pin.pin());
}

}  // namespace

int ZEL_GpsInit()
{
    ZEL_miscGetCbParams().OpGpsPowerOnOff = ZEL_GpsPowerOnOff;
    if (!cfgPresent(ModuleId::Gps)) {
        ZEL_WARN("Get Gps cfg failed !");
        return 0;
    }
    const auto *cfg = cfgRecord<const ZEL_GpsCfg>(ModuleId::Gps);
    if (!cfg) {
        ZEL_WARN("WARN  :   this device does not  have Gps cfg !!");
        return 0;
    }

    auto receivers = gGpsObj.start();
    const auto entries = untilEndMark(cfg->receivers, endsList);
    int result = 0;
    for (u32 i = 0; i < entries.size() && result == 0; ++i)
        result = startReceiver((*receivers)[i], entries[i]);
    receivers.commit();  // those ahead of a failure stay in use
    return result;
}

int ZEL_GpsExit()
{
    if (!gGpsObj)
        return 0;
    gGpsObj.close();
    int result = 0;
    for (Receiver &receiver : *gGpsObj) {
        result |= release(receiver.reset);
        result |= release(receiver.power);
    }
    gGpsObj.reset();
    return result;
}

}  // namespace zel
