// Waiting for something, but not for ever.
#pragma once

#include <joq.h>

#include <algorithm>

#include "lib/types.h"

namespace zel {

// It also counts as passed once the calling thread is asked to stop, whose sleeps no longer take any time. The clock
// counts whole milliseconds, so the end lies one later than the count gives: a wait is never shorter than asked.
class Deadline {
public:
    explicit Deadline(u32 timeoutMs) : endMs_(JOQ_getCurTimeInMsec() + timeoutMs + (timeoutMs > 0 ? 1 : 0)) {}

    [[nodiscard]] bool passed() const { return remainingMs() == 0; }
    [[nodiscard]] u32 remainingMs() const
    {
        const u64 now = JOQ_getCurTimeInMsec();
        return now >= endMs_ || JOQ_thrShouldStop() ? 0 : static_cast<u32>(std::min<u64>(endMs_ - now, JOQ_FOREVER));
    }

private:
    u64 endMs_;
};

// Asks at once and after every interval. False when the time ran out first.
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
