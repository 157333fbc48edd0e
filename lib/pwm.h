// The owner of a PWM channel.
#pragma once

#include <vem.h>

#include "lib/handle.h"

namespace zel {

class Pwm : public Handle<VEM_Pwm, VEM_pwmDelete> {
public:
    [[nodiscard]] bool create(const VEM_PwmParams &params) { return VEM_pwmCreate(&params, slot()) == 0; }

    [[nodiscard]] bool setFrequency(u32 hertz) const { return VEM_pwmSetFreq(get(), hertz) == 0; }
    // In parts of VEM_PWM_FULL_DUTY.
    [[nodiscard]] bool setDuty(u32 duty) const { return VEM_pwmSetDutyRation(get(), duty) == 0; }
    [[nodiscard]] bool enable() const { return VEM_pwmEnable(get()) == 0; }
    [[nodiscard]] bool disable() const { return VEM_pwmDisable(get()) == 0; }
};

}  // namespace zel
