// Flash lights: the white lamps on the PWM channels that the smart IR record names.
#pragma once

#include <zel/led.h>

#include "lib/pwm.h"

namespace zel {

// Such an entry has no pins to drive, whatever it says.
[[nodiscard]] bool isFlashLight(const ZEL_LedCfg &led);
// Whether a request for this entry is one for FlashLights::set().
[[nodiscard]] bool setsFlashLights(const ZEL_LedCfg &led);

// Each call returns 0 or -1, and logs its failure.
class FlashLights {
public:
    [[nodiscard]] int create();
    [[nodiscard]] int release();
    // `led` is the first of `all` that has the request's type.
    [[nodiscard]] int set(std::span<const ZEL_LedCfg> all, const ZEL_LedCfg &led, const LedStateParam &request) const;

private:
    struct Slot {
        VEM_PwmParams params;
        Pwm pwm;  // empty for a lamp that is no flash light
    };

    [[nodiscard]] const Slot *find(u32 slot) const;
    [[nodiscard]] int program(u32 slot, u32 frequency, u32 duty) const;
    [[nodiscard]] int switchOff(u32 slot) const;
    [[nodiscard]] int dim(const ZEL_LedCfg &led, u32 percent) const;
    [[nodiscard]] int setByMask(std::span<const ZEL_LedCfg> all, const ZEL_LedCfg &led,
                                const LedStateParam &request) const;

    std::array<Slot, ZEL_FLASH_LIGHT_SLOTS> slots_{};
};

}  // namespace zel
