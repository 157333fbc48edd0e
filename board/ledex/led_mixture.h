// An extended LED whose colour is mixed by software PWM on up to three pins.
#pragma once

#include "board/ledex/led_way.h"
#include "lib/timer.h"

namespace zel {

// There is one mixture, the first such LED's; requests for the others set it too.
class ColourMixture final : public LedWay {
public:
    [[nodiscard]] static bool isValid(const ZEL_LedMixtureCfg &cfg) { return cfg.pinCount <= ZEL_LED_MIXTURE_MAX_PINS; }

    [[nodiscard]] int start(const ZEL_LedMixtureCfg &cfg);

    bool set(LedExState &led, const LedStateExParam &request) override;

private:
    struct Channel {
        u8 duty;  // in levels
        u32 counter;
    };

    void mix(u32 colour);
    void tick();

    const ZEL_LedMixtureCfg *cfg_ = nullptr;
    u32 lastColour_ = 0;  // that was not black
    Spinlock lock_;       // guards the channels
    std::array<Channel, ZEL_LED_MIXTURE_MAX_PINS> channels_{};
    HardwareTimer timer_;
};

}  // namespace zel
