// Owners of what runs by itself: threads, periodic tasks and work items. Releasing one waits for its function.
#pragma once

#include <joq.h>

#include "lib/callback.h"
#include "lib/handle.h"

namespace zel {

struct Priority {
    u32 schedClass;
    s32 value;

    static Priority lowest(u32 schedClass = JOQ_SCHED_NORMAL) { return {schedClass, JOQ_thrGetMinPri(schedClass)}; }
    static Priority highest(u32 schedClass = JOQ_SCHED_NORMAL) { return {schedClass, JOQ_thrGetMaxPri(schedClass)}; }
};

// Its function loops until JOQ_thrShouldStop(), or ends by itself.
class Thread : public Handle<JOQ_Thread, JOQ_thrDelete> {
public:
    [[nodiscard]] bool start(const char *name, Callback body, Priority priority = Priority::lowest())
    {
        const JOQ_ThrParams params{name, body.function, body.argument, priority.schedClass, priority.value};
        return JOQ_thrCreate(&params, slot()) == 0;
    }
};

// Runs its function at once and again after every period.
class Task : public Handle<JOQ_Task, JOQ_tskDelete> {
public:
    [[nodiscard]] bool start(const char *name, Callback body, u32 periodMs, s32 priority = Priority::lowest().value)
    {
        const JOQ_TskParams params{name, body.function, priority, periodMs, JOQ_TASK_ENDLESS, body.argument};
        return JOQ_tskCreate(&params, slot()) == 0;
    }
};

class WorkItem : public Handle<JOQ_KWorkque, JOQ_kWorkqueDelete> {
public:
    [[nodiscard]] bool create(Callback body, u32 mode = JOQ_WORK_NORMAL)
    {
        const JOQ_KWorkqueParams params{.function = body.function, .argument = body.argument, .mode = mode};
        return JOQ_kWorkqueCreate(&params, slot()) == 0;
    }

    void queue() const { JOQ_kWorkqueStart(get()); }
    void queueAfter(u32 delayMs) const { JOQ_kWorkqueDelayStart(get(), delayMs); }
};

}  // namespace zel
