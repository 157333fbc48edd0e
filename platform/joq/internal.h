/* What the files of joq.ko share. */
#ifndef JOQ_INTERNAL_H
#define JOQ_INTERNAL_H

#include <joq.h>
#include <joq_resources.h>
#include <linux/export.h>
#include <linux/ktime.h>

#include "platform/compat.h"

/* ---- resources.c ---- */

typedef enum {
    KIND_MEMORY,
    KIND_MAPPING,
    KIND_FILE,
    KIND_THREAD,
    KIND_TASK,
    KIND_MUTEX,
    KIND_SPINLOCK,
    KIND_SEMAPHORE,
    KIND_WAIT,
    KIND_QUEUE,
    KIND_TIMER,
    KIND_WORK,
    KIND_DEVICE,
    KIND_PROC_DIR,
    KIND_PROC_FILE,
    KIND_SYMBOL,
    KIND_COUNT,
} Kind;

extern JOQ_Resource joqResources[KIND_COUNT];

/* Enters an allocation of that kind in the running total; false when it is the one that is to fail. */
bool joqAdmitAllocation(const char *kind);
int joqShowResources(JOQ_KProcSeq *seq, void *userData);

static inline void *joqNewHandle(Kind kind, size_t size) { return JOQ_resourceAlloc(&joqResources[kind], size); }

static inline void joqFreeHandle(Kind kind, void *handle) { JOQ_resourceFree(&joqResources[kind], handle); }

/* A delete's end: 0, or the failure that "fail_release" asked for, with the handle freed all the same. */
static inline int joqReleaseHandle(Kind kind, void *handle) { return JOQ_resourceDelete(&joqResources[kind], handle); }

/* ---- time.c ---- */

static inline u64 joqNsFromNow(uint32_t ms) { return ktime_get_ns() + (u64)ms * NSEC_PER_MSEC; }

/* Schedules in the task state that the caller has set, until woken or the deadline. True at the deadline. */
bool joqScheduleUntil(u64 deadlineNs);

/* ---- physical.c ---- */

/* RAM that the kernel manages or has reserved, as opposed to registers and to memory that it was told not to map. */
bool joqIsRam(unsigned long frame);
int joqMapToUser(struct vm_area_struct *area, bool cached);

/* ---- cache.c ---- */

/* Writes back and invalidates part of a page of memory, in every level of cache. */
int joqFlushFrame(unsigned long frame, size_t offset, size_t length);

/* ---- wait.c ---- */

wait_queue_head_t *joqPollQueue(const JOQ_KWait *wait);

/* ---- text.c: a text that grows as it is printed to. All zero is empty. ---- */

struct JOQ_KProcSeq {
    char *text;
    size_t length;
    size_t capacity;
    bool incomplete; /* memory ran out */
};

bool joqTextReserve(JOQ_KProcSeq *seq, size_t capacity);
__printf(2, 0) void joqTextAppend(JOQ_KProcSeq *seq, const char *format, va_list arguments);
void joqTextClear(JOQ_KProcSeq *seq);

/* ---- Start and end of the module ---- */

void joqWaitInit(void);
int joqDeviceInit(void);
void joqDeviceExit(void);
int joqProcInit(void);
void joqProcExit(void);

#endif
