// An IR lamp on one of the SoC's PWM channels.
#include "core/hwid/zel_hwid.h"
#include "lib/log.h"
#include "lib/pwm.h"
#include "optics/smartir/zel_smartIr.h"

namespace zel {
namespace {

constexpr u32 kStartPulseDuty = 8000;
constexpr u32 kStartPulseMs = 3000;

// The first settings go unchecked: a channel that cannot be set fails each request.
int SOC_smartIrOpen(const ZEL_SmartIrCfg &cfg, DriverState &lamp, bool mayLight)
{
    Pwm *pwm = lamp.create<Pwm>();
    if (!pwm || !pwm->create(cfg.pwm))
        return ZEL_FAIL("VEM_pwmCreate failed!");
    (void)pwm->setFrequency(kSmartIrDefaultHertz);
    if (!pwm->enable())
        return ZEL_FAIL("VEM_pwmEnable failed!");
    (void)pwm->setDuty(0);

    if (mayLight && isProduct("Dravikel") && pwm->setDuty(kStartPulseDuty)) {
        JOQ_msleep(kStartPulseMs);
        (void)pwm->setDuty(0);
    }
    return 0;
}

// A dark lamp has no use for its frequency, so one that is refused does not keep the lamp lit.
int SOC_smartIrSet(Pwm &pwm, const SmartIrParam &request)
{
    if (!pwm.setFrequency(request.frequency)) {
        ZEL_ERROR("VEM_pwmSetFreq failed!");
        if (request.duty != 0)
            return -1;
    }
    return pwm.setDuty(request.duty) ? 0 : ZEL_FAIL("VEM_pwmSetDutyRation failed!");
}

int SOC_smartIrClose(Pwm &pwm)
{
    if (!pwm.disable())
        return ZEL_FAIL("VEM_pwmDisable failed!");
    return pwm.release() ? 0 : ZEL_FAIL("VEM_pwmDelete failed!");
}

constexpr SmartIrOps kOps{onState<SOC_smartIrSet>, SOC_smartIrOpen, onState<SOC_smartIrClose>};

}  // namespace

int ZEL_socSmartIrInit()
{
    return ZEL_smartIrRegister(ZEL_SMARTIR_SOC_PWM, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register SmartIr");
}

int ZEL_socSmartExit() { return 0; }

}  // namespace zel
