// The duty of an LED on a PWM channel: the share of each period for which it is lit. The channel was created with
// the LED's active level, so it puts that level on the pin for the duty and needs no inverting here.
#pragma once

#include <joq.h>
#include <vem.h>

#include "lib/types.h"

namespace zel {

constexpr u32 kFullPercent = 100;
constexpr u32 kDutyPerPercent = VEM_PWM_FULL_DUTY / kFullPercent;

constexpr u32 dutyOfPercent(u32 percent) { return (percent < kFullPercent ? percent : kFullPercent) * kDutyPerPercent; }

// The whole is not 0, and no smaller than the part.
inline u32 dutyOfFraction(u32 part, u32 whole) { return JOQ_divide(u64{VEM_PWM_FULL_DUTY} * part, whole); }

}  // namespace zel
