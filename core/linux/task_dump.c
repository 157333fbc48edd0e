/* The state of every task, for finding out afterwards why the watchdog was not fed. */
#include "core/linux/task_dump.h"

#include <linux/kernel.h>
#include <linux/rcupdate.h>
#include <linux/stacktrace.h>

#include <asm/sections.h>
#include <asm/stacktrace.h>

#include "platform/compat.h"

#define MAX_DEPTH 32
#define FLUSH_LENGTH 448u

struct Trace {
    unsigned int depth;
    unsigned long addresses[MAX_DEPTH];
};

struct Output {
    char *text;
    size_t length;
};

bool WDT_showKernelState(void)
{
    void (*showState)(unsigned long filter) = compatFindKernelSymbol("show_state_filter");

    if (showState)
        showState(0);
    return showState != NULL;
}

static bool traceByKernel(struct task_struct *task, struct Trace *trace)
{
#ifdef CONFIG_STACKTRACE
    void (*save)(struct task_struct *, struct stack_trace *) = compatFindKernelSymbol("save_stack_trace_tsk");
    struct stack_trace request = {.max_entries = MAX_DEPTH, .entries = trace->addresses};

    if (save) {
        save(task, &request);
        trace->depth = request.nr_entries;
        return true;
    }
#endif
    return false;
}

static int save_trace(struct stackframe *frame, void *data)
{
    struct Trace *trace = data;

    trace->addresses[trace->depth++] = frame->pc;
    return trace->depth == MAX_DEPTH;
}

/* A task that is on a processor has no saved frame, and one that has ended may have no stack. */
static bool hasSavedFrame(const struct task_struct *task)
{
#ifdef CONFIG_SMP
    if (READ_ONCE(task->on_cpu))
        return false;
#endif
    return !READ_ONCE(task->exit_state);
}

static noinline void __save_stack_trace_zel(struct task_struct *task, struct Trace *trace)
{
    struct stackframe frame = {};

    if (task == current) {
        frame.fp = (unsigned long)__builtin_frame_address(0);
        frame.sp = current_stack_pointer;
        frame.lr = (unsigned long)__builtin_return_address(0);
        frame.pc = _THIS_IP_;
    } else if (hasSavedFrame(task)) {
        frame.fp = thread_saved_fp(task);
        frame.sp = thread_saved_sp(task);
        frame.pc = thread_saved_pc(task);
    } else {
        return;
    }
    walk_stackframe(&frame, save_trace, trace);
}

static void flush(struct Output *out)
{
    if (out->length)
        printk("%s", out->text);
    out->length = 0;
}

/* A line that does not fit is cut, and keeps its end. */
static __printf(2, 3) void addLine(struct Output *out, const char *format, ...)
{
    va_list arguments;

    va_start(arguments, format);
    out->length += vscnprintf(out->text + out->length, WDT_DUMP_TEXT_SIZE - 1 - out->length, format, arguments);
    va_end(arguments);
    out->text[out->length++] = '\n';
    out->text[out->length] = '\0';
    if (out->length >= FLUSH_LENGTH)
        flush(out);
}

static void showTask(struct Output *out, struct task_struct *task)
{
    struct Trace trace = {};

    if (!traceByKernel(task, &trace))
        __save_stack_trace_zel(task, &trace);
    addLine(out, "%s[%d]:", task->comm, task->pid);
    for (unsigned int i = 0; i < trace.depth; ++i)
        addLine(out, "%pS", (void *)trace.addresses[i]);
    addLine(out, "%s", "");
}

void WDT_showTaskStack(char text[WDT_DUMP_TEXT_SIZE])
{
    struct Output out = {.text = text};
    struct task_struct *process;
    struct task_struct *thread;

    rcu_read_lock();
    for_each_process_thread(process, thread) showTask(&out, thread);
    rcu_read_unlock();
    flush(&out);
}
