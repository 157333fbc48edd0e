// Runs the animations of extended LEDs in whole ticks.
#include "board/ledex/led_way.h"

namespace zel {

int Animator::start(const char *name, LedExList &list, LedWay &way, Site site)
{
    list_ = &list;
    way_ = &way;
    if (!wanted_.create() ||
        !thread_.start(name, callback<&Animator::run>(*this), Priority::lowest(JOQ_SCHED_REALTIME)))
        return ZEL_FAIL_AT(site, "Fail to create led check thread!");
    return 0;
}

// False when no LED was animated.
bool Animator::pass()
{
    const Lock lock(list_->mutex);
    const u32 tickMs = list_->tickMs;
    bool busy = false;
    for (LedExState &led : list_->leds) {
        if (led.way != way_ || led.animation == Animation::None)
            continue;
        busy = true;
        // What is left of a step goes to the next, so that periods are right on average whatever the tick.
        const u64 dueMs = u64{led.countdownMs} + (led.countdownMs < tickMs ? way_->advance(led) : 0);
        led.countdownMs = dueMs > tickMs ? dueMs - tickMs : 0;
    }
    return busy;
}

void Animator::run()
{
    while (!JOQ_thrShouldStop() && wanted_.take()) {
        while (!JOQ_thrShouldStop() && pass())
            JOQ_msleep(list_->tickMs);
    }
}

}  // namespace zel
