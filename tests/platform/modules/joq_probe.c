/* A client of joq.ko and yatrun.ko: the callbacks and handlers that their tests need in the kernel. */
#include <joq.h>
#include <linux/completion.h>
#include <linux/delay.h>
#include <linux/hrtimer.h>
#include <linux/module.h>
#include <linux/sched.h>
#include <linux/slab.h>
#include <linux/string.h>
#include <yatrun.h>

#include "tests/platform/modules/joq_probe.h"

/* ---- Jobs ---- */

void probeJob(ProbeJob *job)
{
    /* The record holds the function's address as a 32-bit word, hence the way through `void *`.
       The target must take three 32-bit words and return an int. */
    int (*function)(uint32_t, uint32_t, uint32_t) = (void *)job->function;

    job->enteredNs = ktime_get_ns();
    job->priority = current->prio;
    job->entered++;
    /* A delay of 0 skips the sleep altogether, which is what lets a job run in a timer callback. */
    if (job->delayMs)
        JOQ_msleep(job->delayMs);
    /* Without a function, `result` keeps the value it had before. */
    if (function)
        job->result = function(job->arguments[0], job->arguments[1], job->arguments[2]);
    job->leftNs = ktime_get_ns();
    /* Counted last, so a run that still sleeps or is in its call shows as `entered` one ahead of
       `left`. */
    job->left++;
}

/* A timer callback is given only its timer; container_of() leads from there to the job and the
   waiter. */
typedef struct {
    struct hrtimer timer;
    struct completion done;
    ProbeJob *job;
} Interrupt;

static enum hrtimer_restart interrupt(struct hrtimer *timer)
{
    Interrupt *context = container_of(timer, Interrupt, timer);

    /* A timer callback must not sleep, so the job needs a `delayMs` of 0 and a function that does
       not sleep. */
    probeJob(context->job);
    complete(&context->done);
    return HRTIMER_NORESTART;
}

int probeJobInInterrupt(ProbeJob *job)
{
    /* One record serves each call, so calls must not overlap: a second would set up the timer and
       the completion that the first still waits on. */
    static Interrupt context;

    context.job = job;
    init_completion(&context.done);
    hrtimer_init(&context.timer, CLOCK_MONOTONIC, HRTIMER_MODE_REL);
    /* Has to follow hrtimer_init(), which clears the timer, and precede the start. */
    context.timer.function = interrupt;
    hrtimer_start(&context.timer, ms_to_ktime(1), HRTIMER_MODE_REL);
    wait_for_completion(&context.done);
    /* The waiter can wake while the callback is still returning on another CPU. This waits for its
       end, so that the next call may set up the same timer again. */
    hrtimer_cancel(&context.timer);
    return job->result;
}

/* Takes the locks in order, as code that nests them would. */
void probeNestLocks(JOQ_Mutex *outer, JOQ_Mutex *inner, JOQ_Spinlock *first, JOQ_Spinlock *second)
{
    /* Locking a mutex may sleep, which is forbidden under a spinlock, so both mutexes come before
       the spinlocks. */
    JOQ_mutexLock(outer);
    JOQ_mutexLock(inner);
    JOQ_spinLock(first);
    JOQ_spinLock(second);
    JOQ_spinUnlock(second);
    JOQ_spinUnlock(first);
    JOQ_mutexUnlock(inner);
    JOQ_mutexUnlock(outer);
}

static JOQ_StaticMutex gOuterMutex = {.name = "probe outer"};
static JOQ_StaticMutex gInnerMutex = {.name = "probe inner"};

/* Nests two static mutexes, or holds the outer one for that long. */
void probeNestStaticMutexes(void)
{
    JOQ_staticMutexLock(&gOuterMutex);
    JOQ_staticMutexLock(&gInnerMutex);
    JOQ_staticMutexUnlock(&gInnerMutex);
    JOQ_staticMutexUnlock(&gOuterMutex);
}

/* Meanwhile a probeNestStaticMutexes() in another thread waits at its first lock, as both use the
   outer mutex. */
void probeHoldStaticMutex(uint32_t ms)
{
    JOQ_staticMutexLock(&gOuterMutex);
    JOQ_msleep(ms);
    JOQ_staticMutexUnlock(&gOuterMutex);
}

/* Locks and unlocks a static mutex that lies in an allocation, as it ought not to. */
int probeLockAllocatedStaticMutex(void)
{
    /* Zeroed memory gives the fields other than the name the same start as in the static mutexes
       above. */
    JOQ_StaticMutex *mutex = kzalloc(sizeof(*mutex), GFP_KERNEL);

    if (!mutex)
        return -ENOMEM;
    mutex->name = "probe allocated";
    for (int i = 0; i < 2; i++) {
        JOQ_staticMutexLock(mutex);
        JOQ_staticMutexUnlock(mutex);
    }
    kfree(mutex);
    return 0;
}

/* Counts a word down, and wakes its waiter when that reaches 0. */
void probeCountDown(uint32_t *word)
{
    /* The release order shows the caller's earlier writes to a waiter that reads the 0 with
       acquire order. From 3, three calls give 2, 1 and 0, and only the third wakes. */
    if (__atomic_sub_fetch(word, 1, __ATOMIC_RELEASE) == 0)
        JOQ_wordWake(word);
}

int probeDeleteTimerUnder(JOQ_Mutex *mutex, JOQ_Timer *timer)
{
    int result;

    JOQ_mutexLock(mutex);
    result = timer ? JOQ_timerDelete(timer) : 0;
    JOQ_mutexUnlock(mutex);
    return result;
}

/* Puts 0 to count - 1, or expects to get them. Returns how many went well. */
uint32_t probeStream(JOQ_Queue *queue, uint32_t count, uint32_t put)
{
    uintptr_t item;
    uint32_t i;

    for (i = 0; i < count; i++) {
        /* Reads as put ? put failed : (get failed || wrong item), so `item` is not looked at after
           a failed get. Getting 0, 1, 3 stops at i = 2, the number that went well. */
        if (put ? JOQ_quePut(queue, i, JOQ_FOREVER) : JOQ_queGet(queue, &item, JOQ_FOREVER) || item != i)
            break;
    }
    return i;
}

/* ---- A device, whose user data is a ProbeDevice ---- */

static ProbeDevice *stateOf(JOQ_KFile *file)
{
    void *state;

    JOQ_kCdevGetUserData(file, &state);
    return state;
}

static int deviceOpen(JOQ_KFile *file) { return stateOf(file)->openResult; }

static int deviceRelease(JOQ_KFile *file)
{
    stateOf(file)->releases++;
    if (stateOf(file)->releaseJob)
        probeJob((ProbeJob *)stateOf(file)->releaseJob);
    return 0;
}

static int deviceIoctl(JOQ_KFile *file, uint32_t command, uintptr_t argument)
{
    if (command == PROBE_RUN_JOB)
        probeJob((ProbeJob *)argument);
    /* The echo comes back as an int, so an argument such as -5 looks like an error to the caller.
       Other commands give 0. */
    return command == PROBE_ECHO ? argument : 0;
}

/* The content is the device's name. */
static int deviceRead(JOQ_KFile *file, uintptr_t buffer, uint32_t length, int64_t *position)
{
    const char *name;

    JOQ_kCdevGetName(file, &name);
    if (*position >= strlen(name))
        return 0;
    /* With a name of 8 characters and a position of 5, a request for 100 bytes gives 3. */
    length = min_t(uint32_t, length, strlen(name) - *position);
    if (JOQ_memCopyToUser(buffer, name + *position, length))
        return -EFAULT;
    *position += length;
    return length;
}

static int64_t deviceSeek(JOQ_KFile *file, int64_t offset, uint32_t origin) { return offset; }

static uint32_t devicePoll(JOQ_KFile *file)
{
    /* Joins the wait queue before it reads the events, so a wake between the two is not lost. */
    JOQ_kCdevPollWait(file, (JOQ_KWait *)stateOf(file)->wait);
    return stateOf(file)->events;
}

static int devicePreMmap(JOQ_KFile *file, JOQ_KMmapAttrs *attrs)
{
    attrs->physical = stateOf(file)->mapsPhysical;
    attrs->cached = 1;
    return 0;
}

/* `state` must outlive the device, because the handlers reach it through each file. */
int probeCreateDevice(const char *name, ProbeDevice *state, JOQ_KCdev **device)
{
    static const JOQ_KCdevOps ops = {
        .open = deviceOpen,
        .release = deviceRelease,
        .ioctl = deviceIoctl,
        .read = deviceRead,
        .poll = devicePoll,
        .preMmap = devicePreMmap,
        .lseek = deviceSeek,
    };

    return JOQ_kCdevCreate(&(JOQ_KCdevParams){.name = name, .ops = &ops, .userData = state, .owner = THIS_MODULE},
                           device);
}

/* ---- Proc handlers, whose user data is a ProbeProc ---- */

int probeProcRead(char *text, uint32_t capacity, void *userData)
{
    ProbeProc *state = userData;

    return snprintf(text, capacity, "read %u\n", ++state->reads);
}

int probeProcShow(JOQ_KProcSeq *seq, void *userData)
{
    ProbeProc *state = userData;

    JOQ_kProcLogPrint((JOQ_KProcFile *)state->file, seq);
    /* A line takes 8 bytes up to 9999999, so 1000 lines make 8000 bytes, after the log. */
    for (uint32_t line = 0; line < state->lines; line++)
        JOQ_kProcSeqPrint(seq, "%07u\n", line);
    return 0;
}

int probeProcWrite(const char *text, uint32_t length, void *userData)
{
    ProbeProc *state = userData;

    JOQ_kProcLogWrite((JOQ_KProcFile *)state->file, "%u:%s;", length, text);
    if (state->job)
        probeJob((ProbeJob *)state->job);
    return state->writeResult;
}

/* ---- A parser that prints what it got, and returns its context ---- */

int probeParse(const YATRUN_Buffer *buffer, const YATRUN_User *user)
{
    /* The precision bounds the print to `length`, so the data needs no terminating zero. */
    JOQ_logWrite(JOQ_LOG_INFO, 2, "parsed <%.*s>\n", (int)buffer->length, buffer->data ? (char *)buffer->data : "?");
    return buffer->data ? (int)user->context : -1;
}

const uint32_t probeExported = 0x12345678;
EXPORT_SYMBOL_GPL(probeExported);

MODULE_DESCRIPTION("Test client of the operating-system layer");
MODULE_LICENSE("Dual BSD/GPL");
