// A DC iris on a PWM channel.
#include "lib/pwm.h"
#include "optics/iris/zel_iris.h"

namespace zel {
namespace {

constexpr u32 kHertz = 10'000;
constexpr u32 kFullLevel = 255;

int setDuty(const Pwm &pwm, u32 duty, Site site = {})
{
    return pwm.setDuty(duty) ? 0 : ZEL_FAIL_AT(site, "VEM_pwmSetDutyRation failed!");
}

int PWM_irisOpen(const ZEL_IrisCfg &cfg, DriverState &handle)
{
    auto *pwm = handle.create<Pwm>();
    if (!pwm)
        return ZEL_FAIL("pIrisDev memCalloc failed !");

    const ZEL_IrisPwmCfg &channel = cfg.devType == ZEL_IRIS_DEV_PWM_OR_BD6735 ? cfg.dual.pwm : cfg.pwm;
    if (!pwm->create({channel.channel, channel.mode, channel.activeLevel}))
        return ZEL_FAIL("VEM_pwmCreate failed!");
    if (!pwm->setFrequency(kHertz))
        return ZEL_FAIL("VEM_pwmSetFreq failed!");
    if (setDuty(*pwm, 0) != 0)
        return -1;
    return pwm->enable() ? 0 : ZEL_FAIL("VEM_pwmEnable failed!");
}

// A value beyond a signed byte wraps.
int PWM_irisAdjust(Pwm &pwm, s32 value)
{
    const u8 level = kIrisCentre - value;
    return setDuty(pwm, level * VEM_PWM_FULL_DUTY / kFullLevel);
}

int PWM_irisSwitch(const ZEL_IrisCfg &cfg, IrisConnector &connector)
{
    return cfg.devType == ZEL_IRIS_DEV_PWM_OR_BD6735 ? connector.route(cfg.check, ZEL_IRIS_DEVTYPE_PWM) : 0;
}

int PWM_irisClose(Pwm &pwm)
{
    if (!pwm.disable())
        ZEL_ERROR("VEM_pwmDisable failed!");
    return pwm.release() ? 0 : ZEL_FAIL("VEM_pwmDelete failed!");
}

constexpr IrisOps kOps{
    .OpAdjust = onState<PWM_irisAdjust>,
    .OpSelect = PWM_irisSwitch,
    .OpOpen = PWM_irisOpen,
    .OpClose = onState<PWM_irisClose>,
};

}  // namespace

int ZEL_pwmIrisInit() { return registerIrisDriver(ZEL_IRIS_DEV_PWM, kOps); }

int ZEL_pwmIrisExit() { return 0; }

}  // namespace zel
