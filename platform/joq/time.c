/* Clocks, sleeps and busy waits. */
#include <linux/delay.h>
#include <linux/hrtimer.h>
#include <linux/math64.h>

#include "internal.h"

#define MS_PER_TICK ((uint32_t)MSEC_PER_SEC / JOQ_TICKS_PER_SECOND)

bool joqScheduleUntil(u64 deadlineNs)
{
    ktime_t deadline = ns_to_ktime(deadlineNs);

    return schedule_hrtimeout(&deadline, HRTIMER_MODE_ABS) == 0;
}

void JOQ_msleep(uint32_t ms)
{
    const u64 deadline = joqNsFromNow(ms);

    might_sleep();
    /* No signal cuts it short, because chips need their time. An idle task is neither load nor hung. */
    do {
        set_current_state(TASK_IDLE);
    } while (!JOQ_thrShouldStop() && !joqScheduleUntil(deadline));
    __set_current_state(TASK_RUNNING);
    /* A stopping thread may poll for something that another has to do, also on a kernel that does not preempt. */
    cond_resched();
}
EXPORT_SYMBOL(JOQ_msleep);

void JOQ_mdelay(uint32_t ms)
{
    while (ms--)
        udelay(USEC_PER_MSEC);
}
EXPORT_SYMBOL(JOQ_mdelay);

void JOQ_udelay(uint32_t us)
{
    /* udelay() overflows at two milliseconds. */
    JOQ_mdelay(us / USEC_PER_MSEC);
    udelay(us % USEC_PER_MSEC);
}
EXPORT_SYMBOL(JOQ_udelay);

uint64_t JOQ_getOsTicks(void) { return div_u64(ktime_get_ns(), MS_PER_TICK * NSEC_PER_MSEC); }
EXPORT_SYMBOL(JOQ_getOsTicks);

uint64_t JOQ_getTimeOfJiffies(void) { return JOQ_getOsTicks(); }
EXPORT_SYMBOL(JOQ_getTimeOfJiffies);

uint32_t JOQ_msecToTick(uint32_t ms) { return ms / MS_PER_TICK + (ms % MS_PER_TICK != 0); }
EXPORT_SYMBOL(JOQ_msecToTick);

uint64_t JOQ_getCurTimeInMsec(void) { return div_u64(ktime_get_ns(), NSEC_PER_MSEC); }
EXPORT_SYMBOL(JOQ_getCurTimeInMsec);

uint64_t JOQ_getCurTimeInNsec(void) { return ktime_get_ns(); }
EXPORT_SYMBOL(JOQ_getCurTimeInNsec);

int JOQ_getTimeOfDay(JOQ_TimeOfDay *time)
{
    struct timespec64 now;

    ktime_get_real_ts64(&now);
    *time = (JOQ_TimeOfDay){.seconds = now.tv_sec, .microseconds = now.tv_nsec / NSEC_PER_USEC};
    return 0;
}
EXPORT_SYMBOL(JOQ_getTimeOfDay);

uint64_t JOQ_divide(uint64_t dividend, uint32_t divisor) { return div_u64(dividend, divisor); }
EXPORT_SYMBOL(JOQ_divide);
