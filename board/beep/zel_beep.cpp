// The buzzer: on a pin, or on a PWM channel whose frequency is its pitch.
#include "board/beep/zel_beep.h"

#include <zel/beep.h>

#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "core/proc_root.h"
#include "lib/gpio.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "lib/pwm.h"
#include "lib/sync.h"

namespace zel {
namespace {

constexpr u32 kOff = 0;
constexpr u32 kOn = 1;
constexpr u32 kStartHertz = 10000;

constexpr const char *kHelp[] = {
    "****************** Parameters Help ******************",
    "Para1: flag       'p' for pwm",
    "                  others for help",
    "Para2: beep freq",
    "                  0 ~ 1000Hz",
    "Para3: beep status",
    "                  1(on) 0(off)",
    "*****************************************************",
};

// It has either the pin or the PWM.
struct Buzzer {
    u32 activeLevel;
    Pin pin;
    Mutex mutex;  // guards the next three
    Pwm pwm;
    u32 state;
    u32 frequency;  // 0 until a request sets one
    AnnouncedProcFile proc;
};
constinit ModuleState<Buzzer> gBeepObj;

int BEEP_setState(const BeepParam &request)
{
    const auto buzzer = gBeepObj.use();
    if (buzzer && buzzer->pin.claimed())
        buzzer->pin.setActive(request.state != kOff, buzzer->activeLevel);
    return 0;
}

// The result is that of the last PWM call, so a request that changes nothing fails.
int ZEL_beepSetStatePwm(const BeepParam &request)
{
    const auto buzzer = gBeepObj.use();
    if (!buzzer || !buzzer->pwm)
        return -1;

    const Lock lock(buzzer->mutex);
    int result = -1;
    if (request.frequency != 0 && request.frequency != buzzer->frequency) {
        result = VEM_pwmSetFreq(buzzer->pwm.get(), request.frequency);
        if (result != 0) {
            ZEL_ERROR("VEM_pwmSetFreq failed!");
            return result;
        }
        buzzer->frequency = request.frequency;
    }
    if (request.state == buzzer->state)
        return result;

    if (request.state == kOn)
        result = VEM_pwmEnable(buzzer->pwm.get());
    else if (request.state == kOff)
        result = VEM_pwmDisable(buzzer->pwm.get());
    if (result == 0)
        buzzer->state = request.state;
    else
        ZEL_ERROR("VEM_pwmEnable failed!");
    return result;
}

// ---- The proc file ----

int help(int result)
{
    for (const char *line : kHelp)
        ZEL_INFO("%s", line);
    return result;
}

// g <state>
int gpioCommand(CommandLine line)
{
    const std::optional<s32> state = line.decimal();
    if (!state)
        return help(-1);
    BEEP_setState({.state = static_cast<u32>(*state)});
    ZEL_INFO("Write:beepStatus=%d", *state);
    return 0;
}

// p <frequency> <state>
int pwmCommand(CommandLine line)
{
    line.letter();  // the numbers begin at the third character
    const std::optional<s32> frequency = line.decimal();
    const std::optional<s32> state = line.decimal();
    if (!frequency || !state)
        return help(-1);
    ZEL_beepSetStatePwm({.state = static_cast<u32>(*state), .frequency = static_cast<u32>(*frequency)});
    ZEL_INFO("Write:beepFreq=%d, beepStatus=%d", *frequency, *state);
    return 0;
}

int ZEL_beepProcWrite(CommandLine line)
{
    const char flag = line.letter();
    if (flag == 'g')
        return gpioCommand(line);
    return flag == 'p' ? pwmCommand(line) : help(0);
}

int ZEL_beepProcRead(ProcOutput) { return 0; }

constexpr ProcOps kProcOps{.read = ZEL_beepProcRead, .write = ZEL_beepProcWrite};

// ---- Starting. Both leave the buzzer silent. ----

int ZEL_beepGpioInit(Buzzer &buzzer, const ZEL_BeepCfg &cfg)
{
    const Gpio gpio(cfg.gpio);
    if (!gpio.present())
        return -1;
    if (!buzzer.pin.claimOutput(gpio))
        return ZEL_FAIL("Get gpio %u failed !", gpio.pin());
    if (!gpio.setActive(false, cfg.activeLevel))
        return ZEL_FAIL("Set gpio %u lev %d failed !", gpio.pin(), inverse(cfg.activeLevel));
    return 0;
}

int ZEL_beepPwmInit(Buzzer &buzzer, const ZEL_BeepCfg &cfg)
{
    if (!buzzer.mutex.create())
        return ZEL_FAIL("JOQ_mutexCreate failed !");
    if (!buzzer.pwm.create({cfg.pwmChannel, cfg.pwmMode, cfg.pwmActiveLevel}))
        return ZEL_FAIL("VEM_pwmCreate failed!");
    if (!buzzer.pwm.enable())
        return ZEL_FAIL("VEM_pwmEnable failed!");

    int result = 0;
    if (!buzzer.pwm.setFrequency(kStartHertz))
        result = ZEL_FAIL("VEM_pwmSetFreq failed!");
    else if (!buzzer.pwm.setDuty(VEM_PWM_FULL_DUTY / 2))
        result = ZEL_FAIL("VEM_pwmSetDutyRation failed!");
    return buzzer.pwm.disable() ? result : ZEL_FAIL("VEM_pwmEnable failed!");
}

}  // namespace

int ZEL_beepInit()
{
    const auto *cfg = cfgRecord<ZEL_BeepCfg>(ModuleId::Beep);
    const bool byPwm = cfg && cfg->kind == ZEL_BEEP_PWM;
    ZEL_miscGetCbParams().OpSetBeep = byPwm ? ZEL_beepSetStatePwm : BEEP_setState;
    if (!cfg) {
        ZEL_INFO("Get beep cfg failed !");
        return 0;
    }

    auto buzzer = gBeepObj.start(cfg->activeLevel);
    if ((byPwm ? ZEL_beepPwmInit(*buzzer, *cfg) : ZEL_beepGpioInit(*buzzer, *cfg)) != 0) {
        ZEL_INFO("%s", byPwm ? "beep pwm init failed !" : "beep gpio init failed !");
        return -1;
    }
    buzzer->proc.add(ZEL_drvGetProcHandle(), "Beep", kProcOps);
    return buzzer.commit();
}

int ZEL_beepExit()
{
    if (!gBeepObj)
        return 0;
    gBeepObj.close();
    Buzzer &buzzer = *gBeepObj;
    if (buzzer.pin.claimed())
        buzzer.pin.setActive(false, buzzer.activeLevel);
    const bool silenced = !buzzer.pwm || buzzer.pwm.disable();
    const bool released = buzzer.pin.release();
    gBeepObj.reset();
    return silenced && released ? 0 : -1;
}

}  // namespace zel
