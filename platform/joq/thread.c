/* Threads, and the periodic tasks that are built on them. */
#include <linux/completion.h>
#include <linux/hardirq.h>
#include <linux/kthread.h>

#include "internal.h"

/* A normal thread's priority is its nice value, negated. The real-time priorities above ours are left to the system. */
#define NORMAL_MIN_PRIORITY 0
#define NORMAL_MAX_PRIORITY (-MIN_NICE)
#define REALTIME_MIN_PRIORITY 1
#define REALTIME_MAX_PRIORITY 89

struct JOQ_Thread {
    struct task_struct *process; /* held, so that it can be stopped after it has ended */
    struct completion started;
    JOQ_Callback function;
    void *argument;
};

/* The thread is embedded, so a task is one allocation and is counted as a task, not also as a
   thread. */
struct JOQ_Task {
    JOQ_Thread thread;
    JOQ_Callback function;
    void *argument;
    uint32_t periodMs;
    int32_t roundsLeft; /* negative: endless */
};

int32_t JOQ_thrGetMinPri(uint32_t schedClass)
{
    return schedClass == JOQ_SCHED_REALTIME ? REALTIME_MIN_PRIORITY : NORMAL_MIN_PRIORITY;
}
EXPORT_SYMBOL(JOQ_thrGetMinPri);

int32_t JOQ_thrGetMaxPri(uint32_t schedClass)
{
    return schedClass == JOQ_SCHED_REALTIME ? REALTIME_MAX_PRIORITY : NORMAL_MAX_PRIORITY;
}
EXPORT_SYMBOL(JOQ_thrGetMaxPri);

/* Only a kernel thread can be asked whether it should stop, and in an interrupt the current task
   is merely the one interrupted. Other callers get false, so ordinary processes may use the waits
   that call this. */
bool JOQ_thrShouldStop(void) { return (current->flags & PF_KTHREAD) && !in_interrupt() && kthread_should_stop(); }
EXPORT_SYMBOL(JOQ_thrShouldStop);

static int runThread(void *data)
{
    JOQ_Thread *thread = data;

    complete(&thread->started);
    thread->function(thread->argument);
    return 0;
}

static int setPriority(struct task_struct *process, uint32_t schedClass, int32_t wanted)
{
    /* In the normal class a wanted 25 becomes 20, which is nice -20, and anything negative becomes
       0. In the real-time class 0 becomes 1. */
    const int32_t priority = clamp(wanted, JOQ_thrGetMinPri(schedClass), JOQ_thrGetMaxPri(schedClass));

    if (schedClass == JOQ_SCHED_REALTIME)
        return compatSetFifo(process, priority);
    set_user_nice(process, -priority);
    return 0;
}

/* Leaves the thread asleep, so that its handle can be stored before its function looks for it. */
static int prepareThread(JOQ_Thread *thread, const JOQ_ThrParams *params)
{
    int error;

    thread->function = params->function;
    thread->argument = params->argument;
    init_completion(&thread->started);
    /* The name goes through "%s", so a percent sign in it is not taken for a format. */
    thread->process = kthread_create(runThread, thread, "%s", params->name ? params->name : KBUILD_MODNAME);
    if (IS_ERR(thread->process))
        return PTR_ERR(thread->process);

    error = setPriority(thread->process, params->schedClass, params->priority);
    if (error) {
        /* The thread has not been woken yet, so this ends it without running its function. The
           extra reference is not taken yet either. */
        kthread_stop(thread->process);
        return error;
    }
    /* The function may return long before the delete; without this reference kthread_stop() could
       then touch a freed task. */
    get_task_struct(thread->process);
    return 0;
}

static int deleteThread(JOQ_Thread *thread, Kind kind, void *handle)
{
    /* A thread would wait for its own end for ever. It gets an error, and the handle stays valid. */
    if (thread->process == current)
        return -EDEADLK;
    /* A kernel thread that is stopped before its first turn would skip its function. */
    wait_for_completion(&thread->started);
    /* Waits until the function has returned, so a function that loops has to watch
       JOQ_thrShouldStop. Only after this may the handle be freed, because the thread lives inside
       it. */
    kthread_stop(thread->process);
    put_task_struct(thread->process);
    return joqReleaseHandle(kind, handle);
}

int JOQ_thrCreate(const JOQ_ThrParams *params, JOQ_Thread **handle)
{
    JOQ_Thread *thread;
    int error;

    if (!params->function || params->schedClass > JOQ_SCHED_REALTIME)
        return -EINVAL;
    thread = joqNewHandle(KIND_THREAD, sizeof(*thread));
    if (!thread)
        return -ENOMEM;

    error = prepareThread(thread, params);
    if (error) {
        joqFreeHandle(KIND_THREAD, thread);
        return error;
    }
    *handle = thread;
    wake_up_process(thread->process);
    return 0;
}
EXPORT_SYMBOL(JOQ_thrCreate);

int JOQ_thrDelete(JOQ_Thread *thread) { return deleteThread(thread, KIND_THREAD, thread); }
EXPORT_SYMBOL(JOQ_thrDelete);

static void runTask(void *data)
{
    JOQ_Task *task = data;

    /* A count of 3 runs the function three times and sleeps after each, the last included; 0 never
       runs it, and a negative count is not taken down. The stop is checked only after a round, so
       a task deleted early still runs once. */
    while (task->roundsLeft != 0) {
        task->function(task->argument);
        if (task->roundsLeft > 0)
            task->roundsLeft--;
        /* The period starts when the function returns, so rounds begin one period plus the
           function's own run time apart. A stop cuts the sleep short. */
        JOQ_msleep(task->periodMs);
        if (JOQ_thrShouldStop())
            return;
    }
}

int JOQ_tskCreate(const JOQ_TskParams *params, JOQ_Task **handle)
{
    JOQ_ThrParams threadParams = {
        .name = params->name, .function = runTask, .schedClass = JOQ_SCHED_NORMAL, .priority = params->priority};
    JOQ_Task *task;
    int error;

    if (!params->function)
        return -EINVAL;
    task = joqNewHandle(KIND_TASK, sizeof(*task));
    if (!task)
        return -ENOMEM;
    task->function = params->function;
    task->argument = params->argument;
    task->periodMs = params->periodMs;
    task->roundsLeft = params->count;

    threadParams.argument = task;
    error = prepareThread(&task->thread, &threadParams);
    if (error) {
        joqFreeHandle(KIND_TASK, task);
        return error;
    }
    *handle = task;
    /* Woken only after the handle is stored, since the function may use it at once. */
    wake_up_process(task->thread.process);
    return 0;
}
EXPORT_SYMBOL(JOQ_tskCreate);

int JOQ_tskDelete(JOQ_Task *task) { return deleteThread(&task->thread, KIND_TASK, task); }
EXPORT_SYMBOL(JOQ_tskDelete);
