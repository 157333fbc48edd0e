/*
 * Timers and work items. Both are a high-resolution timer that queues a kernel work item. The queues are unbound, so
 * every callback gets a worker of its own and may sleep or spin without holding up another.
 */
#include <linux/hrtimer.h>
#include <linux/spinlock.h>
#include <linux/workqueue.h>

#include "internal.h"

/* An expiry or a queued work item cannot be taken back without waiting, so each checks that it is still wanted. */
typedef struct {
    JOQ_Callback function;
    void *argument;
    struct workqueue_struct *queue;
    struct hrtimer timer;
    struct work_struct work;
    struct lock_class_key workClass;

    spinlock_t lock; /* guards what follows */
    u64 deadlineNs;
    u64 repeatNs; /* 0: once */
    bool armed;   /* waiting for the deadline */
    bool due;     /* waiting for a worker */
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

static struct workqueue_struct *gNormalQueue;
static struct workqueue_struct *gUrgentQueue;

int joqDeferredInit(void)
{
    gNormalQueue = alloc_workqueue("joq", WQ_UNBOUND, 0);
    if (!gNormalQueue)
        return -ENOMEM;
    gUrgentQueue = alloc_workqueue("joq_urgent", WQ_UNBOUND | WQ_HIGHPRI, 0);
    if (!gUrgentQueue) {
        destroy_workqueue(gNormalQueue);
        return -ENOMEM;
    }
    return 0;
}

void joqDeferredExit(void)
{
    destroy_workqueue(gUrgentQueue);
    destroy_workqueue(gNormalQueue);
}

/* ---- With the lock held ---- */

static void queueNow(Deferred *call)
{
    if (call->deleted)
        return;
    call->due = true;
    queue_work(call->queue, &call->work);
}

static void armAt(Deferred *call, u64 deadlineNs)
{
    if (call->deleted)
        return;
    call->armed = true;
    call->deadlineNs = deadlineNs;
    hrtimer_start(&call->timer, ns_to_ktime(deadlineNs), HRTIMER_MODE_ABS);
}

static void withdraw(Deferred *call)
{
    call->armed = false;
    call->due = false;
    hrtimer_try_to_cancel(&call->timer);
}

/* Counts from the last deadline, so as not to drift, and leaves out periods that have passed. */
static u64 nextDeadline(const Deferred *call, u64 now)
{
    return call->deadlineNs + (div64_u64(now - call->deadlineNs, call->repeatNs) + 1) * call->repeatNs;
}

/* ---- Common to both kinds ---- */

static enum hrtimer_restart expire(struct hrtimer *timer)
{
    Deferred *call = container_of(timer, Deferred, timer);
    unsigned long flags;
    u64 now;

    spin_lock_irqsave(&call->lock, flags);
    now = ktime_get_ns();
    if (call->armed && now >= call->deadlineNs) {
        call->armed = false;
        queueNow(call);
        if (call->repeatNs)
            armAt(call, nextDeadline(call, now));
    }
    spin_unlock_irqrestore(&call->lock, flags);
    return HRTIMER_NORESTART;
}

static void run(struct work_struct *work)
{
    Deferred *call = container_of(work, Deferred, work);
    bool due;

    spin_lock_irq(&call->lock);
    due = call->due;
    call->due = false;
    spin_unlock_irq(&call->lock);

    if (due)
        call->function(call->argument);
}

static void initDeferred(Deferred *call, JOQ_Callback function, void *argument, struct workqueue_struct *queue)
{
    struct lock_class_key *workClass = compatRegisterLockClass(&call->workClass);

    call->function = function;
    call->argument = argument;
    call->queue = queue;
    spin_lock_init(&call->lock);
    hrtimer_init(&call->timer, CLOCK_MONOTONIC, HRTIMER_MODE_ABS);
    call->timer.function = expire;
    INIT_WORK(&call->work, run);
    /* Deleting one item under a lock that another item's callback takes is no deadlock. */
    lockdep_init_map(&call->work.lockdep_map, "JOQ_Callback", workClass, 0);
}

static int deleteDeferred(Deferred *call, Kind kind, void *handle)
{
    if (current_work() == &call->work)
        return -EDEADLK;

    spin_lock_irq(&call->lock);
    call->deleted = true;
    withdraw(call);
    spin_unlock_irq(&call->lock);

    hrtimer_cancel(&call->timer);
    cancel_work_sync(&call->work);
    compatUnregisterLockClass(&call->workClass);
    joqFreeHandle(kind, handle);
    return 0;
}

/* ---- Timers ---- */

int JOQ_timerCreate(const JOQ_TimerParams *params, JOQ_Timer **handle)
{
    JOQ_Timer *timer;

    if (!params->function || params->mode > JOQ_TIMER_PERIODIC)
        return -EINVAL;
    timer = joqNewHandle(KIND_TIMER, sizeof(*timer));
    if (!timer)
        return -ENOMEM;
    initDeferred(&timer->call, params->function, params->argument, gNormalQueue);
    timer->periodic = params->mode == JOQ_TIMER_PERIODIC;
    timer->periodMs = params->periodMs;
    *handle = timer;
    return 0;
}
EXPORT_SYMBOL(JOQ_timerCreate);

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
        call->due = false;
        armAt(call, joqNsFromNow(timer->periodMs));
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
    withdraw(&timer->call);
    spin_unlock_irqrestore(&timer->call.lock, flags);
    return 0;
}
EXPORT_SYMBOL(JOQ_timerStop);

int JOQ_timerDelete(JOQ_Timer *timer) { return deleteDeferred(&timer->call, KIND_TIMER, timer); }
EXPORT_SYMBOL(JOQ_timerDelete);

/* ---- Work items ---- */

int JOQ_kWorkqueCreate(const JOQ_KWorkqueParams *params, JOQ_KWorkque **handle)
{
    JOQ_KWorkque *work;

    if (!params->function)
        return -EINVAL;
    work = joqNewHandle(KIND_WORK, sizeof(*work));
    if (!work)
        return -ENOMEM;
    initDeferred(&work->call, params->function, params->argument,
                 params->mode == JOQ_WORK_URGENT ? gUrgentQueue : gNormalQueue);
    *handle = work;
    return 0;
}
EXPORT_SYMBOL(JOQ_kWorkqueCreate);

int JOQ_kWorkqueDelayStart(JOQ_KWorkque *work, uint32_t delayMs)
{
    Deferred *call = &work->call;
    unsigned long flags;

    spin_lock_irqsave(&call->lock, flags);
    if (delayMs == 0) {
        withdraw(call);
        queueNow(call);
    } else if (!call->armed && !call->due) {
        armAt(call, joqNsFromNow(delayMs));
    }
    spin_unlock_irqrestore(&call->lock, flags);
    return 0;
}
EXPORT_SYMBOL(JOQ_kWorkqueDelayStart);

int JOQ_kWorkqueStart(JOQ_KWorkque *work) { return JOQ_kWorkqueDelayStart(work, 0); }
EXPORT_SYMBOL(JOQ_kWorkqueStart);

int JOQ_kWorkqueDelete(JOQ_KWorkque *work) { return deleteDeferred(&work->call, KIND_WORK, work); }
EXPORT_SYMBOL(JOQ_kWorkqueDelete);
