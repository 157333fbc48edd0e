// The proc file through which a technician pulses the video coprocessor's lines. No pin is held between commands.
#include "capture/svac/zel_svac.h"

#include "core/cfg/zel_cfg.h"
#include "core/proc_root.h"
#include "lib/gpio.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"

namespace zel {
namespace {

constexpr u32 kPowerLine = 0;
constexpr u32 kResetLine = 1;

struct Svac {
    ZEL_SvacCfg cfg;
    AnnouncedProcFile proc;
};

constinit ModuleState<Svac> gSvacObj;

int withOutput(u32 number, auto drive, Site site = {})
{
    Pin pin;
    if (!pin.claimOutput(Gpio(number)))
        return ZEL_FAIL_AT(site, "Get gpio %u failed !", number);
    drive(pin);
    return pin.release() ? 0 : ZEL_FAIL_AT(site, "Put gpio %u failed !", number);
}

int ZEL_SVACReset(u32 which)
{
    if (which != kPowerLine && which != kResetLine)
        return 0;
    const ZEL_SvacLine &line = which == kPowerLine ? gSvacObj->cfg.power : gSvacObj->cfg.reset;
    const Gpio gpio(line.gpio);
    if (!gpio.present())
        return 0;

    if (withOutput(gpio.pin(), [&](const Pin &pin) { pin.pulse(line.level, line.delayMs); }) != 0)
        return -1;
    if (which == kPowerLine)
        ZEL_INFO("powerGpio %u was HW_RESET in %u ms!", gpio.pin(), line.delayMs);
    else
        ZEL_INFO("resetGpio %d was SW_RESET in %u ms!", gpio.pin(), line.delayMs);
    return 0;
}

int setStrap(Gpio gpio, u32 level)
{
    if (withOutput(gpio.pin(), [level](const Pin &pin) { pin.set(level); }) != 0)
        return -1;
    ZEL_INFO("StrapPin :%u, level :%u !", gpio.pin(), level);
    return 0;
}

// r <line>, or s <pin> [level]
int ZEL_SVACprocWrite(CommandLine line)
{
    const char command = line.letter();
    if (command != 'r' && command != 's') {
        ZEL_ERROR("command error!!");
        return 0;
    }
    const std::optional<s32> number = line.decimal();
    if (!number)
        return ZEL_FAIL("input data to pDataBuf error !!");
    if (command == 's')
        return setStrap(Gpio(*number), line.decimal().value_or(0));

    const int result = ZEL_SVACReset(*number);
    ZEL_INFO("ZEL_SVACReset %d!", *number);
    return result;
}

int ZEL_SVACprocRead(ProcOutput) { return 0; }

constexpr ProcOps kProcOps{.read = ZEL_SVACprocRead, .write = ZEL_SVACprocWrite};

void logRecord(const ZEL_SvacCfg &cfg)
{
    ZEL_DETAIL("SVAC    : powerGpio  = %d ", cfg.power.gpio);
    ZEL_DETAIL("          powerLevel = %d ", cfg.power.level);
    ZEL_DETAIL("          powerDelay = %d ", cfg.power.delayMs);
    ZEL_DETAIL("          resetGpio  = %d ", cfg.reset.gpio);
    ZEL_DETAIL("          resetLevel = %d ", cfg.reset.level);
    ZEL_DETAIL("          resetDelay = %d ", cfg.reset.delayMs);
    ZEL_DETAIL("          wdgTimeoutGpio  = %d ", cfg.wdgTimeout.gpio);
    ZEL_DETAIL("          wdgTimeoutLevel = %d ", cfg.wdgTimeout.level);
    ZEL_DETAIL("          wdgTimeoutDelay = %d ", cfg.wdgTimeout.delayMs);
}

}  // namespace

int ZEL_SVACGetCfg(ZEL_SvacCfg &cfg)
{
    const auto svac = gSvacObj.use();
    if (!svac)
        return -1;
    cfg = svac->cfg;
    return 0;
}

int ZEL_SVACInit()
{
    const auto *cfg = cfgRecord<ZEL_SvacCfg>(ModuleId::Svac);
    if (!cfg) {
        ZEL_WARN("Get SVAC cfg failed !");
        return 0;
    }

    auto svac = gSvacObj.start(*cfg);
    logRecord(*cfg);
    svac->proc.add(ZEL_drvGetProcHandle(), "zelVC718P", kProcOps);
    return svac.commit();
}

int ZEL_SVACExit()
{
    gSvacObj.reset();
    return 0;
}

}  // namespace zel
