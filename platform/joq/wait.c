/*
 * Semaphores, wait objects, waits for a word and queues. The lock of an object's wait queue also guards its state, and
 * waking happens under it. So whoever sees a change may delete the object at once: the one who made it has let go.
 */
#include <linux/hash.h>
#include <linux/wait.h>

#include "internal.h"

#define TASK_WAITING (TASK_KILLABLE | TASK_NOLOAD)
#define WOKEN 1
#define POLL_QUEUE_BITS 6
#define WORD_QUEUE_BITS 4
#define WORD_WAIT_WARNING_S 30u

_Static_assert(JOQ_TIMED_OUT == -ETIMEDOUT, "JOQ_TIMED_OUT");

/* A semaphore counts without limit, a wait object up to 1. */
typedef struct {
    wait_queue_head_t waiters;
    uint32_t count;
} Counter;

struct JOQ_Sem {
    Counter counter;
};

struct JOQ_KWait {
    Counter counter;
};

struct JOQ_Queue {
    wait_queue_head_t waiters; /* for room and for items */
    uint32_t depth;
    uint32_t first;
    uint32_t count;
    uintptr_t items[];
};

/* A process may go on polling after a wait object is deleted, so pollers sleep on queues that never go away. */
static wait_queue_head_t gPollQueues[1 << POLL_QUEUE_BITS];

/* Those that wait for a word to reach 0. */
static wait_queue_head_t gWordQueues[1 << WORD_QUEUE_BITS];

void joqWaitInit(void)
{
    for (size_t i = 0; i < ARRAY_SIZE(gPollQueues); i++)
        init_waitqueue_head(&gPollQueues[i]);
    for (size_t i = 0; i < ARRAY_SIZE(gWordQueues); i++)
        init_waitqueue_head(&gWordQueues[i]);
}

wait_queue_head_t *joqPollQueue(const JOQ_KWait *wait) { return &gPollQueues[hash_ptr(wait, POLL_QUEUE_BITS)]; }

/* Runs under the queue's lock; true when it has done what its caller waits to do. */
typedef bool (*Attempt)(wait_queue_head_t *waiters, uintptr_t *item);

static bool attemptLocked(wait_queue_head_t *waiters, Attempt attempt, uintptr_t *item)
{
    unsigned long flags;
    bool done;

    spin_lock_irqsave(&waiters->lock, flags);
    done = attempt(waiters, item);
    spin_unlock_irqrestore(&waiters->lock, flags);
    return done;
}

static int waitFor(wait_queue_head_t *waiters, Attempt attempt, uintptr_t *item, uint32_t ms, int state)
{
    DEFINE_WAIT(entry);
    bool expired = false;
    u64 deadline;
    int result;

    if (ms == JOQ_NO_WAIT)
        return attemptLocked(waiters, attempt, item) ? 0 : -ETIMEDOUT;

    might_sleep();
    deadline = joqNsFromNow(ms);
    for (;;) {
        prepare_to_wait(waiters, &entry, state);
        if (attemptLocked(waiters, attempt, item)) {
            result = 0;
            break;
        }
        if (JOQ_thrShouldStop() || signal_pending_state(state, current)) {
            result = -EINTR;
            break;
        }
        if (expired) {
            result = -ETIMEDOUT;
            break;
        }
        if (ms == JOQ_FOREVER)
            schedule();
        else
            expired = joqScheduleUntil(deadline);
    }
    finish_wait(waiters, &entry);
    return result;
}

static bool countDown(wait_queue_head_t *waiters, uintptr_t *unused)
{
    Counter *counter = container_of(waiters, Counter, waiters);

    if (counter->count == 0)
        return false;
    counter->count--;
    return true;
}

static void countUp(Counter *counter, uint32_t limit)
{
    unsigned long flags;

    spin_lock_irqsave(&counter->waiters.lock, flags);
    if (counter->count < limit)
        counter->count++;
    wake_up_all_locked(&counter->waiters);
    spin_unlock_irqrestore(&counter->waiters.lock, flags);
}

/* ---- Semaphores ---- */

int JOQ_semCreate(uint32_t count, JOQ_Sem **handle)
{
    JOQ_Sem *sem = joqNewHandle(KIND_SEMAPHORE, sizeof(*sem));

    if (!sem)
        return -ENOMEM;
    init_waitqueue_head(&sem->counter.waiters);
    sem->counter.count = count;
    *handle = sem;
    return 0;
}
EXPORT_SYMBOL(JOQ_semCreate);

int JOQ_semPend(JOQ_Sem *sem, uint32_t ms) { return waitFor(&sem->counter.waiters, countDown, NULL, ms, TASK_WAITING); }
EXPORT_SYMBOL(JOQ_semPend);

void JOQ_semPost(JOQ_Sem *sem) { countUp(&sem->counter, U32_MAX); }
EXPORT_SYMBOL(JOQ_semPost);

int JOQ_semDelete(JOQ_Sem *sem) { return joqReleaseHandle(KIND_SEMAPHORE, sem); }
EXPORT_SYMBOL(JOQ_semDelete);

/* ---- Wait objects ---- */

int JOQ_kWaitCreate(JOQ_KWait **handle)
{
    JOQ_KWait *wait = joqNewHandle(KIND_WAIT, sizeof(*wait));

    if (!wait)
        return -ENOMEM;
    init_waitqueue_head(&wait->counter.waiters);
    *handle = wait;
    return 0;
}
EXPORT_SYMBOL(JOQ_kWaitCreate);

static int waitUntilDone(JOQ_KWait *wait, uint32_t ms, int state)
{
    const int error = waitFor(&wait->counter.waiters, countDown, NULL, ms, state);

    return error ? error : WOKEN;
}

int JOQ_kWaitPend(JOQ_KWait *wait) { return waitUntilDone(wait, JOQ_FOREVER, TASK_WAITING); }
EXPORT_SYMBOL(JOQ_kWaitPend);

int JOQ_kWaitPendTimeout(JOQ_KWait *wait, uint32_t ms) { return waitUntilDone(wait, ms, TASK_WAITING); }
EXPORT_SYMBOL(JOQ_kWaitPendTimeout);

int JOQ_kWaitPendInterruptibleTimeout(JOQ_KWait *wait, uint32_t ms)
{
    return waitUntilDone(wait, ms, TASK_INTERRUPTIBLE);
}
EXPORT_SYMBOL(JOQ_kWaitPendInterruptibleTimeout);

void JOQ_kWaitDone(JOQ_KWait *wait)
{
    wait_queue_head_t *pollers = joqPollQueue(wait);

    countUp(&wait->counter, 1);
    wake_up_all(pollers);
}
EXPORT_SYMBOL(JOQ_kWaitDone);

int JOQ_kWaitDelete(JOQ_KWait *wait) { return joqReleaseHandle(KIND_WAIT, wait); }
EXPORT_SYMBOL(JOQ_kWaitDelete);

/* ---- Words counted down to 0 ---- */

/*
 * The waker's change comes before its wake-up takes the queue's lock, and the waiter reads the word after it has
 * joined the queue under that lock. So either the waiter sees 0 or the wake-up finds it queued.
 *
 * The kernel's detector of hung tasks passes over a sleep that adds no load, so a wait that lasts says so itself, once.
 */
void JOQ_wordWaitZero(const uint32_t *word)
{
    wait_queue_head_t *waiters = &gWordQueues[hash_ptr(word, WORD_QUEUE_BITS)];
    const void *caller = __builtin_return_address(0);
    u64 deadline = joqNsFromNow(WORD_WAIT_WARNING_S * MSEC_PER_SEC);
    bool warned = false;
    DEFINE_WAIT(entry);
    uint32_t count;

    might_sleep();
    for (;;) {
        prepare_to_wait(waiters, &entry, TASK_UNINTERRUPTIBLE | TASK_NOLOAD);
        count = smp_load_acquire(word);
        if (count == 0)
            break;
        if (!joqScheduleUntil(deadline))
            continue;
        /* Users that left during the sleep took the word down without a wake-up, so it is read again. */
        count = smp_load_acquire(word);
        if (!warned && count != 0)
            pr_warn("joq: %pS has waited %u s, and still for %u users\n", caller, WORD_WAIT_WARNING_S, count);
        warned = true;
        deadline = joqNsFromNow(WORD_WAIT_WARNING_S * MSEC_PER_SEC);
    }
    finish_wait(waiters, &entry);
}
EXPORT_SYMBOL(JOQ_wordWaitZero);

void JOQ_wordWake(const uint32_t *word) { wake_up_all(&gWordQueues[hash_ptr(word, WORD_QUEUE_BITS)]); }
EXPORT_SYMBOL(JOQ_wordWake);

/* ---- Queues ---- */

int JOQ_queCreate(const JOQ_QueParams *params, JOQ_Queue **handle)
{
    JOQ_Queue *queue;

    if (params->depth == 0)
        return -EINVAL;
    queue = joqNewHandle(KIND_QUEUE, sizeof(*queue) + params->depth * sizeof(queue->items[0]));
    if (!queue)
        return -ENOMEM;
    init_waitqueue_head(&queue->waiters);
    queue->depth = params->depth;
    *handle = queue;
    return 0;
}
EXPORT_SYMBOL(JOQ_queCreate);

static bool putItem(wait_queue_head_t *waiters, uintptr_t *item)
{
    JOQ_Queue *queue = container_of(waiters, JOQ_Queue, waiters);

    if (queue->count == queue->depth)
        return false;
    queue->items[(queue->first + queue->count) % queue->depth] = *item;
    WRITE_ONCE(queue->count, queue->count + 1);
    wake_up_all_locked(waiters);
    return true;
}

static bool getItem(wait_queue_head_t *waiters, uintptr_t *item)
{
    JOQ_Queue *queue = container_of(waiters, JOQ_Queue, waiters);

    if (queue->count == 0)
        return false;
    *item = queue->items[queue->first];
    queue->first = (queue->first + 1) % queue->depth;
    WRITE_ONCE(queue->count, queue->count - 1);
    wake_up_all_locked(waiters);
    return true;
}

int JOQ_quePut(JOQ_Queue *queue, uintptr_t item, uint32_t ms)
{
    return waitFor(&queue->waiters, putItem, &item, ms, TASK_WAITING);
}
EXPORT_SYMBOL(JOQ_quePut);

int JOQ_queGet(JOQ_Queue *queue, uintptr_t *item, uint32_t ms)
{
    return waitFor(&queue->waiters, getItem, item, ms, TASK_WAITING);
}
EXPORT_SYMBOL(JOQ_queGet);

uint32_t JOQ_queGetCount(JOQ_Queue *queue) { return READ_ONCE(queue->count); }
EXPORT_SYMBOL(JOQ_queGetCount);

int JOQ_queDelete(JOQ_Queue *queue) { return joqReleaseHandle(KIND_QUEUE, queue); }
EXPORT_SYMBOL(JOQ_queDelete);
