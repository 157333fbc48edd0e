/* Accounts for every live allocation and handle, and makes one fail on request. */
#include <linux/moduleparam.h>
#include <linux/mutex.h>
#include <linux/slab.h>

#include "internal.h"

/* Counts the live objects of each kind and keeps running totals of allocations and releases. An
   allocation has to be admitted before memory is sought, and its counter goes up only when it
   succeeds; freeing or deleting takes the counter down again. Other modules link their own
   counters into a list, which joqShowResources prints after this table. With fault injection
   configured, countdowns set through module parameters can make a chosen allocation or release
   fail. */
JOQ_Resource joqResources[KIND_COUNT] = {
    [KIND_MEMORY] = JOQ_RESOURCE("memory"),       [KIND_MAPPING] = JOQ_RESOURCE("mapping"),
    [KIND_FILE] = JOQ_RESOURCE("file"),           [KIND_THREAD] = JOQ_RESOURCE("thread"),
    [KIND_TASK] = JOQ_RESOURCE("task"),           [KIND_MUTEX] = JOQ_RESOURCE("mutex"),
    [KIND_SPINLOCK] = JOQ_RESOURCE("spinlock"),   [KIND_SEMAPHORE] = JOQ_RESOURCE("semaphore"),
    [KIND_WAIT] = JOQ_RESOURCE("wait"),           [KIND_QUEUE] = JOQ_RESOURCE("queue"),
    [KIND_TIMER] = JOQ_RESOURCE("timer"),         [KIND_WORK] = JOQ_RESOURCE("work"),
    [KIND_DEVICE] = JOQ_RESOURCE("device"),       [KIND_PROC_DIR] = JOQ_RESOURCE("proc_dir"),
    [KIND_PROC_FILE] = JOQ_RESOURCE("proc_file"), [KIND_SYMBOL] = JOQ_RESOURCE("symbol"),
};

/* The counters of other modules. */
static LIST_HEAD(gRegistered);
/* Held while the list is printed, so a module cannot unlink its counter and go away in the middle. */
static DEFINE_MUTEX(gRegisteredLock);

/* Counts requests, including those that then fail for lack of memory or by injection. */
static atomic_t gAllocations;
module_param_named(allocations, gAllocations.counter, int, 0444);
MODULE_PARM_DESC(allocations, "Allocations and handles asked for so far");

#ifdef CONFIG_FAULT_INJECTION
/* A value of 3 lets two requests through and fails the third. */
static atomic_t gFailCountdown;
module_param_named(fail_allocation, gFailCountdown.counter, int, 0644);
MODULE_PARM_DESC(fail_allocation, "Counts down with each allocation or handle; the one that takes it to 0 fails");

static bool gTraceAllocations;
module_param_named(trace_allocations, gTraceAllocations, bool, 0644);
MODULE_PARM_DESC(trace_allocations, "Logs the callers of each allocation or handle");
#endif

/* JOQ_resourceFree does not add to this; only JOQ_resourceRelease does. */
static atomic_t gReleases;
module_param_named(releases, gReleases.counter, int, 0444);
MODULE_PARM_DESC(releases, "Releases of handles by their owners' deletes so far");

#ifdef CONFIG_FAULT_INJECTION
static atomic_t gFailReleaseCountdown;
module_param_named(fail_release, gFailReleaseCountdown.counter, int, 0644);
MODULE_PARM_DESC(fail_release, "Counts down with each release of a handle; the one that takes it to 0 fails");

static bool gTraceReleases;
module_param_named(trace_releases, gTraceReleases, bool, 0644);
MODULE_PARM_DESC(trace_releases, "Logs the callers of each release of a handle");
#endif

bool joqAdmitAllocation(const char *kind)
{
    atomic_inc(&gAllocations);
#ifdef CONFIG_FAULT_INJECTION
    if (compatFailsHere(&gFailCountdown, READ_ONCE(gTraceAllocations), "joq: an allocation",
                        "joq: the allocation that failed is of the kind", kind))
        return false;
#endif
    return true;
}

#ifdef CONFIG_FAULT_INJECTION
/* Lets a kernel call take part in the countdown like an allocation. It adds to the total, but to
   no live counter. */
bool JOQ_kernelCallFails(void) { return !joqAdmitAllocation("kernel_call"); }
EXPORT_SYMBOL(JOQ_kernelCallFails);
#endif

void *JOQ_resourceAlloc(JOQ_Resource *resource, size_t size)
{
    /* The memory is zeroed. A shortage is reported by the null result alone, without the kernel's
       warning, and the call may sleep. */
    void *handle = joqAdmitAllocation(resource->kind) ? kzalloc(size, GFP_KERNEL | __GFP_NOWARN) : NULL;

    if (handle)
        JOQ_resourceIncrement(resource);
    return handle;
}
EXPORT_SYMBOL(JOQ_resourceAlloc);

/* Unlike JOQ_resourceDelete, this adds nothing to the releases and cannot fail, which suits an
   object whose creation is being undone. */
void JOQ_resourceFree(JOQ_Resource *resource, void *handle)
{
    if (!handle)
        return;
    kfree(handle);
    JOQ_resourceDecrement(resource);
}
EXPORT_SYMBOL(JOQ_resourceFree);

int JOQ_resourceRelease(JOQ_Resource *resource)
{
    /* Counted down before a failure can be injected, so -EIO still means that the object is gone. */
    JOQ_resourceDecrement(resource);
    atomic_inc(&gReleases);
#ifdef CONFIG_FAULT_INJECTION
    if (compatFailsHere(&gFailReleaseCountdown, READ_ONCE(gTraceReleases), "joq: a release",
                        "joq: the release that failed is of the kind", resource->kind))
        return -EIO;
#endif
    return 0;
}
EXPORT_SYMBOL(JOQ_resourceRelease);

int JOQ_resourceDelete(JOQ_Resource *resource, void *handle)
{
    if (!handle)
        return 0;
    /* Freed whatever the result below, so a caller that gets -EIO must not delete the handle
       again. */
    kfree(handle);
    return JOQ_resourceRelease(resource);
}
EXPORT_SYMBOL(JOQ_resourceDelete);

/* The list links the caller's own structure, which must therefore stay in place until
   JOQ_resourceUnregister. */
void JOQ_resourceRegister(JOQ_Resource *resource)
{
    mutex_lock(&gRegisteredLock);
    list_add_tail(&resource->node, &gRegistered);
    mutex_unlock(&gRegisteredLock);
}
EXPORT_SYMBOL(JOQ_resourceRegister);

void JOQ_resourceUnregister(JOQ_Resource *resource)
{
    mutex_lock(&gRegisteredLock);
    list_del(&resource->node);
    mutex_unlock(&gRegisteredLock);
}
EXPORT_SYMBOL(JOQ_resourceUnregister);

static void showResource(JOQ_KProcSeq *seq, const JOQ_Resource *resource)
{
    JOQ_kProcSeqPrint(seq, "%s %d\n", resource->kind, atomic_read(&resource->live));
}

int joqShowResources(JOQ_KProcSeq *seq, void *userData)
{
    const JOQ_Resource *resource;

    for (Kind kind = 0; kind < KIND_COUNT; kind++)
        showResource(seq, &joqResources[kind]);

    mutex_lock(&gRegisteredLock);
    list_for_each_entry (resource, &gRegistered, node)
        showResource(seq, resource);
    mutex_unlock(&gRegisteredLock);
    return 0;
}
