// Owners of timers. Starting and stopping work in any context; releasing waits for the callback.
#pragma once

#include <joq.h>
#include <vem.h>

#include "lib/callback.h"
#include "lib/handle.h"

namespace zel {

// Its callback may sleep.
class Timer : public Handle<JOQ_Timer, JOQ_timerDelete> {
public:
    [[nodiscard]] bool create(Callback body, u32 mode, u32 periodMs)
    {
        const JOQ_TimerParams params{body.function, body.argument, mode, periodMs};
        return JOQ_timerCreate(&params, slot()) == 0;
    }

    [[nodiscard]] bool start() const { return get() && JOQ_timerStart(get()) == 0; }
    [[nodiscard]] bool start(u32 periodMs) const { return get() && JOQ_timerStartIn(get(), periodMs) == 0; }
    bool stop() const { return get() && JOQ_timerStop(get()) == 0; }
};

// Its callback runs in hard interrupt context.
class HardwareTimer : public Handle<VEM_Timer, VEM_timerDelete> {
public:
    [[nodiscard]] bool create(u32 timerId, Callback body, u32 mode = VEM_TIMER_PERIODIC)
    {
        const VEM_TimerParams params{mode, body.function, body.argument};
        return VEM_timerCreate(timerId, &params, slot()) == 0;
    }

    [[nodiscard]] bool start(u32 periodUs) const { return get() && VEM_timerStart(get(), &periodUs) == 0; }
    bool stop() const { return get() && VEM_timerStop(get()) == 0; }
};

}  // namespace zel
