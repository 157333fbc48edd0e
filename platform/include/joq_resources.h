/*
 * Counters of live resources, one line each in /proc/joq_root/resources, and the fault point of a kernel call. For the
 * platform's own modules and the driver's wrappers of kernel calls: kernel C only.
 */
#ifndef JOQ_RESOURCES_H
#define JOQ_RESOURCES_H

#include <linux/atomic.h>
#include <linux/list.h>

typedef struct {
    const char *kind; /* one word */
    atomic_t live;
    struct list_head node;
} JOQ_Resource;

/* static JOQ_Resource pins = JOQ_RESOURCE("pin"); */
#define JOQ_RESOURCE(name)                                                                                             \
    {                                                                                                                  \
        .kind = (name), .live = ATOMIC_INIT(0)                                                                         \
    }

/* Both may sleep. A counter counts whether it is registered or not. */
void JOQ_resourceRegister(JOQ_Resource *resource);
void JOQ_resourceUnregister(JOQ_Resource *resource);

/* Any context. */
static inline void JOQ_resourceIncrement(JOQ_Resource *resource) { atomic_inc(&resource->live); }

static inline void JOQ_resourceDecrement(JOQ_Resource *resource) { atomic_dec(&resource->live); }

/*
 * A zeroed handle of that kind, or null. It is counted as live and in the "allocations" parameter, and is subject to
 * "fail_allocation". Allocating may sleep; freeing works in any context and ignores null.
 */
void *JOQ_resourceAlloc(JOQ_Resource *resource, size_t size);
void JOQ_resourceFree(JOQ_Resource *resource, void *handle);

/*
 * The owner's delete gives a handle of that kind back: it is no longer live, and it is counted in the "releases"
 * parameter and subject to "fail_release". 0, or -EIO for the release that is to fail, which is made all the same, as
 * a delete that reports a failure still frees its handle. JOQ_resourceFree() is for the undoing of a failed create.
 * Any context. The second frees the handle first, and ignores null.
 */
int JOQ_resourceRelease(JOQ_Resource *resource);
int JOQ_resourceDelete(JOQ_Resource *resource, void *handle);

/*
 * True when a kernel call that a wrapper is about to make is to fail: the call is counted in "allocations" and subject
 * to "fail_allocation" like a handle of the kind "kernel_call", so a test can fail each such call, whatever the kernel
 * does inside it. The wrapper then answers as the failed call would have. Without fault injection it is false and
 * costs nothing. May sleep.
 */
#ifdef CONFIG_FAULT_INJECTION
bool JOQ_kernelCallFails(void);
#else
static inline bool JOQ_kernelCallFails(void) { return false; }
#endif

#endif
