/* Hardware timers, as high-resolution timers. */
#include <linux/hrtimer.h>
#include <linux/spinlock.h>

#include "internal.h"

/* A periodic timer skips a tick that would come sooner than this after its callback, so that the CPU gets out. */
#define MIN_REST_US 20

struct VEM_Timer {
    struct hrtimer hrtimer;
    VEM_TimerParams params;

    spinlock_t lock; /* the rest, and arming the hrtimer */
    bool running;
    ktime_t period;
};

/* An expiry in progress cannot be cancelled. It is void once the timer has been stopped, or queued by a new start. */
static bool expiryHolds(VEM_Timer *timer) { return timer->running && !hrtimer_is_queued(&timer->hrtimer); }

static enum hrtimer_restart expire(struct hrtimer *hrtimer)
{
    VEM_Timer *timer = container_of(hrtimer, VEM_Timer, hrtimer);
    unsigned long flags;
    bool again;

    spin_lock_irqsave(&timer->lock, flags);
    if (expiryHolds(timer)) {
        spin_unlock_irqrestore(&timer->lock, flags);
        timer->params.callback(timer->params.argument);
        spin_lock_irqsave(&timer->lock, flags);
    }
    again = timer->params.mode == VEM_TIMER_PERIODIC && expiryHolds(timer);
    if (again)
        hrtimer_forward(hrtimer, ktime_add_us(ktime_get(), MIN_REST_US), timer->period);
    spin_unlock_irqrestore(&timer->lock, flags);
    return again ? HRTIMER_RESTART : HRTIMER_NORESTART;
}

int VEM_timerCreate(uint32_t timerId, const VEM_TimerParams *params, VEM_Timer **timer)
{
    VEM_Timer *created;

    if (!params || !timer || !params->callback || params->mode > VEM_TIMER_PERIODIC)
        return -EINVAL;
    if (!vemAdmitClaim(VEM_KIND_TIMER))
        return -EBUSY;
    created = vemAlloc(VEM_KIND_TIMER, sizeof(*created));
    if (!created)
        return -ENOMEM;
    created->params = *params;
    spin_lock_init(&created->lock);
    hrtimer_init(&created->hrtimer, CLOCK_MONOTONIC, HRTIMER_MODE_REL);
    created->hrtimer.function = expire;
    *timer = created;
    return 0;
}
EXPORT_SYMBOL(VEM_timerCreate);

int VEM_timerStart(VEM_Timer *timer, const uint32_t *periodUs)
{
    unsigned long flags;

    if (!timer || !periodUs || *periodUs < VEM_TIMER_MIN_PERIOD_US)
        return -EINVAL;
    spin_lock_irqsave(&timer->lock, flags);
    timer->running = true;
    timer->period = ns_to_ktime((u64)*periodUs * NSEC_PER_USEC);
    hrtimer_start(&timer->hrtimer, timer->period, HRTIMER_MODE_REL);
    spin_unlock_irqrestore(&timer->lock, flags);
    return 0;
}
EXPORT_SYMBOL(VEM_timerStart);

int VEM_timerStop(VEM_Timer *timer)
{
    unsigned long flags;

    if (!timer)
        return -EINVAL;
    spin_lock_irqsave(&timer->lock, flags);
    timer->running = false;
    hrtimer_try_to_cancel(&timer->hrtimer);
    spin_unlock_irqrestore(&timer->lock, flags);
    return 0;
}
EXPORT_SYMBOL(VEM_timerStop);

int VEM_timerDelete(VEM_Timer *timer)
{
    if (!timer)
        return -EINVAL;
    VEM_timerStop(timer);
    hrtimer_cancel(&timer->hrtimer);
    return vemRelease(VEM_KIND_TIMER, timer);
}
EXPORT_SYMBOL(VEM_timerDelete);
