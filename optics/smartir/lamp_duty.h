// From the duty that an application asks for to the duty that a lamp gets.
#pragma once

#include <zel/smart_ir.h>

#include "lib/list.h"

namespace zel {

// Into the light's range. A range whose top is 0 leaves the duty as it is.
constexpr u32 mappedDuty(const ZEL_SmartIrCfg &light, const SmartIrParam &request)
{
    constexpr u32 kFull = ZEL_SMARTIR_FULL_DUTY;
    constexpr u32 kFullPercent = 100;

    u32 duty = request.duty + light.dutyOffset;
    u32 top = light.maxDuty;
    u32 percent = kFullPercent;
    if (light.scalesByPercentage != 0) {
        percent = std::min<u32>(request.percentage, kFullPercent);
        duty = std::min(duty, kFull);
        top = std::max(light.minDuty, light.minDuty + percent * (light.maxDuty - light.minDuty) / kFullPercent);
    }

    const u32 full = light.fullIsTop == 1 ? top : kFull;
    if (duty >= kFull && percent == kFullPercent)
        return full;
    if (duty == 0 || top == 0)
        return duty;
    duty = light.minDuty + duty * (top - light.minDuty) / kFull;
    return duty == kFull ? full : duty;
}

// A twentieth, rounded up to whole percent, for the kinds of LED that can glow.
constexpr u32 lambentDuty(u32 duty, u8 ledType)
{
    constexpr std::array<u8, 4> kGlowingTypes{2, 7, 8, 9};
    constexpr u32 kBrightest = 500;
    constexpr u32 kStep = 100;

    if (!contains(kGlowingTypes, ledType))
        return duty;
    const u32 dimmed = kBrightest * duty / ZEL_SMARTIR_FULL_DUTY;
    return (dimmed + kStep - 1) / kStep * kStep;
}

}  // namespace zel
