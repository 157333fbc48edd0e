/*
 * Timers and work items. Each has a thread that sleeps until its deadline, so a callback may sleep or spin without
 * holding up another. A kernel work queue would run one a whole tick late whenever it had to add a worker for it.
 */
#include <linux/completion.h>
#include <linux/kthread.h>
#include <linux/math64.h>
#include <linux/spinlock.h>

#include "internal.h"

#define NEVER U64_MAX

typedef struct {
    JOQ_Callback function;
    void *argument;
    struct task_struct *process;
    struct completion ended;
    /* To the lock validator a running callback holds a lock, which deletion takes. */
    struct lock_class_key runningClass;
#ifdef CONFIG_LOCKDEP
    struct lockdep_map running;
#endif

    spinlock_t lock; /* guards what follows */
    u64 deadlineNs;
    u64 repeatNs;  /* 0: once */
    u64 wakesAtNs; /* when the thread will look again by itself; 0 while it is not asleep between callbacks */
    bool deleted;
} Deferred;

struct JOQ_Timer {
    Deferred call;
    bool periodic;
    uint32_t periodMs; /* under call.lock */
};

struct JOQ_KWorkque {
    Deferred call;
};

/* With the lock held. */
static void setDeadline(Deferred *call, u64 deadlineNs)
{
    call->deadlineNs = deadlineNs;
    if (deadlineNs < call->wakesAtNs)
        wake_up_process(call->process);
}

/* Counts from the last deadline, so as not to drift, and leaves out periods that have passed. */
static u64 nextDeadline(const Deferred *call, u64 now)
{
    if (call->repeatNs == 0)
        return NEVER;
    return call->deadlineNs + (div64_u64(now - call->deadlineNs, call->repeatNs) + 1) * call->repeatNs;
}

/* False once the item is deleted. */
static bool waitUntilDue(Deferred *call)
{
    bool due;

    spin_lock_irq(&call->lock);
    while (!call->deleted && ktime_get_ns() < call->deadlineNs) {
        const u64 deadline = call->deadlineNs;

        call->wakesAtNs = deadline;
        set_current_state(TASK_IDLE);
        spin_unlock_irq(&call->lock);
        if (deadline == NEVER)
            schedule();
        else
            joqScheduleUntil(deadline);
        spin_lock_irq(&call->lock);
    }
    call->wakesAtNs = 0;
    due = !call->deleted;
    if (due)
        call->deadlineNs = nextDeadline(call, ktime_get_ns());
    spin_unlock_irq(&call->lock);
    return due;
}

static int serve(void *data)
{
    Deferred *call = data;

    while (waitUntilDue(call)) {
        lock_map_acquire(&call->running);
        call->function(call->argument);
        lock_map_release(&call->running);
        cond_resched();
    }
    complete(&call->ended);
    return 0;
}

static int startDeferred(Deferred *call, Kind kind, JOQ_Callback function, void *argument, int nice)
{
    struct lock_class_key *runningClass;

    call->process = kthread_create(serve, call, "joq_%s", joqResources[kind].kind);
    if (IS_ERR(call->process))
        return PTR_ERR(call->process);
    get_task_struct(call->process);
    set_user_nice(call->process, nice);

    call->function = function;
    call->argument = argument;
    call->deadlineNs = NEVER;
    init_completion(&call->ended);
    spin_lock_init(&call->lock);
    runningClass = compatRegisterLockClass(&call->runningClass);
    lockdep_init_map(&call->running, compatLockClassName("JOQ_Callback"), runningClass, 0);
    wake_up_process(call->process);
    return 0;
}

static int deleteDeferred(Deferred *call, Kind kind, void *handle)
{
    if (call->process == current)
        return -EDEADLK;
    lock_map_acquire(&call->running);
    lock_map_release(&call->running);

    spin_lock_irq(&call->lock);
    call->deleted = true;
    setDeadline(call, 0);
    spin_unlock_irq(&call->lock);

    /* Stopping the thread any earlier would cut the callback's own sleeps short. */
    wait_for_completion(&call->ended);
    kthread_stop(call->process);
    put_task_struct(call->process);
    compatUnregisterLockClass(&call->runningClass);
    return joqReleaseHandle(kind, handle);
}

/* ---- Timers ---- */

int JOQ_timerCreate(const JOQ_TimerParams *params, JOQ_Timer **handle)
{
    JOQ_Timer *timer;
    int error;

    if (!params->function || params->mode > JOQ_TIMER_PERIODIC)
        return -EINVAL;
    timer = joqNewHandle(KIND_TIMER, sizeof(*timer));
    if (!timer)
        return -ENOMEM;
    timer->periodic = params->mode == JOQ_TIMER_PERIODIC;
    timer->periodMs = params->periodMs;

    error = startDeferred(&timer->call, KIND_TIMER, params->function, params->argument, 0);
    if (error)
        joqFreeHandle(KIND_TIMER, timer);
    else
        *handle = timer;
    return error;
}
EXPORT_SYMBOL(JOQ_timerCreate);

/* The period comes by address so that the timer's own is read under the lock. */
static int restartTimer(JOQ_Timer *timer, const uint32_t *periodMs)
{
    Deferred *call = &timer->call;
    unsigned long flags;
    int error = 0;

    spin_lock_irqsave(&call->lock, flags);
    if (timer->periodic && *periodMs == 0) {
        error = -EINVAL;
    } else {
        timer->periodMs = *periodMs;
        call->repeatNs = timer->periodic ? (u64)timer->periodMs * NSEC_PER_MSEC : 0;
        setDeadline(call, joqNsFromNow(timer->periodMs));
    }
    spin_unlock_irqrestore(&call->lock, flags);
    return error;
}

int JOQ_timerStart(JOQ_Timer *timer) { return restartTimer(timer, &timer->periodMs); }
EXPORT_SYMBOL(JOQ_timerStart);

int JOQ_timerStartIn(JOQ_Timer *timer, uint32_t newPeriodMs) { return restartTimer(timer, &newPeriodMs); }
EXPORT_SYMBOL(JOQ_timerStartIn);

int JOQ_timerStop(JOQ_Timer *timer)
{
    unsigned long flags;

    spin_lock_irqsave(&timer->call.lock, flags);
    setDeadline(&timer->call, NEVER);
    spin_unlock_irqrestore(&timer->call.lock, flags);
    return 0;
}
EXPORT_SYMBOL(JOQ_timerStop);

int JOQ_timerDelete(JOQ_Timer *timer) { return deleteDeferred(&timer->call, KIND_TIMER, timer); }
EXPORT_SYMBOL(JOQ_timerDelete);

/* ---- Work items ---- */

int JOQ_kWorkqueCreate(const JOQ_KWorkqueParams *params, JOQ_KWorkque **handle)
{
    const int nice = params->mode == JOQ_WORK_URGENT ? MIN_NICE : 0;
    JOQ_KWorkque *work;
    int error;

    if (!params->function)
        return -EINVAL;
    work = joqNewHandle(KIND_WORK, sizeof(*work));
    if (!work)
        return -ENOMEM;

    error = startDeferred(&work->call, KIND_WORK, params->function, params->argument, nice);
    if (error)
        joqFreeHandle(KIND_WORK, work);
    else
        *handle = work;
    return error;
}
EXPORT_SYMBOL(JOQ_kWorkqueCreate);

int JOQ_kWorkqueDelayStart(JOQ_KWorkque *work, uint32_t delayMs)
{
    Deferred *call = &work->call;
    unsigned long flags;

    spin_lock_irqsave(&call->lock, flags);
    if (delayMs == 0 || call->deadlineNs == NEVER)
        setDeadline(call, joqNsFromNow(delayMs));
    spin_unlock_irqrestore(&call->lock, flags);
    return 0;
}
EXPORT_SYMBOL(JOQ_kWorkqueDelayStart);

int JOQ_kWorkqueStart(JOQ_KWorkque *work) { return JOQ_kWorkqueDelayStart(work, 0); }
EXPORT_SYMBOL(JOQ_kWorkqueStart);

int JOQ_kWorkqueDelete(JOQ_KWorkque *work) { return deleteDeferred(&work->call, KIND_WORK, work); }
EXPORT_SYMBOL(JOQ_kWorkqueDelete);
