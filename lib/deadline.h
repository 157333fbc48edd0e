// Waiting for something, but not for ever.
#pragma once

#include <joq.h>

#include <algorithm>

#include "lib/types.h"

namespace zel {

// It goes by the clock that sleeps and time-outs use, so a wait of the remainder never ends before the deadline.
// JOQ_FOREVER never passes, and every other time-out ends: its remainder stays below JOQ_FOREVER. A deadline also
// counts as passed once the calling thread is asked to stop, whose sleeps no longer take any time.
class Deadline {
public:
    explicit Deadline(u32 timeoutMs)
        : endNs_(timeoutMs == JOQ_FOREVER ? kNever : JOQ_getCurTimeInNsec() + u64{timeoutMs} * kNsPerMs)
    {}

    [[nodiscard]] bool passed() const
    {
        return JOQ_thrShouldStop() || (endNs_ != kNever && JOQ_getCurTimeInNsec() >= endNs_);
    }
    // Rounded up, so that a sleep for it reaches the deadline.
    [[nodiscard]] u32 remainingMs() const
    {
        if (JOQ_thrShouldStop())
            return 0;
        if (endNs_ == kNever)
            return JOQ_FOREVER;
        const u64 now = JOQ_getCurTimeInNsec();
        if (now >= endNs_)
            return 0;
        return static_cast<u32>(std::min<u64>(JOQ_divide(endNs_ - now + kNsPerMs - 1, kNsPerMs), JOQ_FOREVER - 1));
    }

private:
    static constexpr u64 kNever = ~u64{0};
    static constexpr u32 kNsPerMs = 1'000'000;

    u64 endNs_;
};

// Asks at once and after every interval. False when the time ran out first: a time-out that is a multiple of the
// interval looks for the last time at its end.
template <class Condition>
[[nodiscard]] bool pollUntil(u32 timeoutMs, u32 intervalMs, Condition done)
{
    const Deadline deadline(timeoutMs);
    while (!done()) {
        if (deadline.passed())
            return false;
        JOQ_msleep(intervalMs);
    }
    return true;
}

}  // namespace zel
