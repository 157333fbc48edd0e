/* The one ordered stream of events to the fixture, and the hand-over of a bus transfer to it. */
#include <linux/completion.h>
#include <linux/delay.h>
#include <linux/mutex.h>
#include <linux/spinlock.h>
#include <linux/wait.h>

#include "internal.h"

#define ANSWER_TIMEOUT (20 * HZ)
#define PIN_ANSWER_TIMEOUT_NS NSEC_PER_SEC

static DEFINE_SPINLOCK(stream_lock); /* the head, and the two below */
static bool attached;
static u32 open_ticket; /* of the transfer that waits for its answer, or 0 */

static DECLARE_WAIT_QUEUE_HEAD(fixture);
static DEFINE_MUTEX(transfer_lock);
static DECLARE_COMPLETION(answered);

static u32 backlog(void) { return READ_ONCE(rig->head) - smp_load_acquire(&rig->tail); }

void rig_post(struct rig_event *event)
{
    unsigned long flags;

    spin_lock_irqsave(&stream_lock, flags);
    if (!event->time_ns)
        event->time_ns = ktime_get_ns();
    if (backlog() >= RIG_EVENTS) {
        rig->state.lost_events++;
    } else if (attached) {
        rig->events[rig->head % RIG_EVENTS] = *event;
        smp_store_release(&rig->head, rig->head + 1);
    }
    spin_unlock_irqrestore(&stream_lock, flags);
}

/* What no model waits for is left to pile up, since waking the fixture would distort the driver's timing. */
void rig_notify(bool urgent)
{
    if (urgent || backlog() >= RIG_EVENTS / 2)
        wake_up_interruptible(&fixture);
}

int rig_wait(void) { return wait_event_interruptible(fixture, backlog() != 0); }

/* On one CPU the fixture has preempted the driver long since. On two it may still be at work on the other. */
void rig_let_models_answer(void)
{
    const u32 head = READ_ONCE(rig->head);
    u64 deadline;

    if (!rig->state.pins_watched || !backlog() || !preemptible())
        return;
    rig_notify(true);
    deadline = ktime_get_ns() + PIN_ANSWER_TIMEOUT_NS;
    while ((s32)(head - smp_load_acquire(&rig->tail)) > 0 && READ_ONCE(attached) && ktime_get_ns() < deadline)
        cpu_relax();
}

/* Between begin and end, rig->transfer and rig->data are the caller's. */
void rig_begin_transfer(void)
{
    mutex_lock(&transfer_lock);
    rig->transfer.count = 0;
    rig->transfer.delay_us = 0;
    rig->transfer.result = -ENXIO;
    rig->transfer.injected = 0;
}

int rig_run_transfer(enum rig_event_kind kind)
{
    static u32 last_ticket;
    struct rig_event event = {.kind = kind};
    bool timed_out;

    spin_lock_irq(&stream_lock);
    reinit_completion(&answered);
    last_ticket = last_ticket % U32_MAX + 1;
    event.number = open_ticket = attached ? last_ticket : 0;
    spin_unlock_irq(&stream_lock);
    if (!event.number)
        return -ENXIO;
#ifdef CONFIG_FAULT_INJECTION
    if (READ_ONCE(rig->state.trace_calls) && (kind == RIG_EVENT_I2C || kind == RIG_EVENT_SPI))
        compatTraceCallers("rig: a transfer");
#endif

    rig_post(&event);
    rig_notify(true);
    timed_out = !wait_for_completion_timeout(&answered, ANSWER_TIMEOUT);
    if (timed_out) {
        rig->state.unanswered_transfers++;
        return -ETIMEDOUT;
    }
#ifdef CONFIG_FAULT_INJECTION
    if (rig->transfer.result && rig->transfer.injected)
        compatLogInjectedFailure("rig: a transfer");
#endif
    return rig->transfer.result;
}

void rig_end_transfer(void)
{
    const u32 delay_us = rig->transfer.delay_us;

    mutex_unlock(&transfer_lock);
    if (delay_us)
        usleep_range(delay_us, delay_us);
}

void rig_answer(u32 ticket)
{
    spin_lock_irq(&stream_lock);
    if (ticket && ticket == open_ticket) {
        open_ticket = 0;
        complete(&answered);
    }
    spin_unlock_irq(&stream_lock);
}

int rig_attach(void)
{
    int result = -EBUSY;

    spin_lock_irq(&stream_lock);
    if (!attached) {
        attached = true;
        rig->tail = rig->head;
        result = 0;
    }
    spin_unlock_irq(&stream_lock);
    return result;
}

void rig_detach(void)
{
    spin_lock_irq(&stream_lock);
    attached = false;
    spin_unlock_irq(&stream_lock);
    rig_answer(READ_ONCE(open_ticket));
}
