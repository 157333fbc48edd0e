// Extended LEDs on the SoC's own pins and PWM channels.
#pragma once

#include "board/ledex/led_way.h"

namespace zel {

// The settings of an LED's PWM channel; null when its way has none.
[[nodiscard]] const VEM_PwmParams *pwmParamsOf(const ZEL_LedCfgEx &cfg);

// ZEL_LED_SET_GPIO, ZEL_LED_SET_PWM and ZEL_LED_SET_GPIO_PWM.
class SocLeds final : public LedWay {
public:
    [[nodiscard]] int start(LedExList &list);

    [[nodiscard]] bool accepts(const LedExState &led, const LedStateExParam &request) const override;
    bool set(LedExState &led, const LedStateExParam &request) override;
    u32 advance(LedExState &led) override;

private:
    void setGpioPwm(LedExState &led, const LedStateExParam &request) const;
    void fade(LedExState &led, u32 ms) const;
    void advanceSequence(LedExState &led);

    u32 sequencePin_ = 0;  // all sequences share it
    WaitObject pause_;     // never woken: unlike a sleep, a wait on it ends when the caller is killed
    Animator animator_;
};

}  // namespace zel
