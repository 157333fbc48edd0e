/*
 * joq.ko: the operating-system layer.
 *
 * Unless a call says otherwise it returns 0 or a negative errno, and it may sleep. A failed create leaves the handle
 * untouched; a delete frees the handle even when it reports a failure. "Any context" includes hard interrupts. All
 * times are milliseconds unless their name says otherwise.
 */
#ifndef JOQ_H
#define JOQ_H

#include <platform_types.h>

C_DECLS_BEGIN

#define JOQ_PRINTF(format_index) __attribute__((__format__(__printf__, format_index, format_index + 1)))
#define JOQ_NO_WAIT 0u
#define JOQ_FOREVER 0xFFFFFFFFu

typedef void (*JOQ_Callback)(void *argument);

/* ---- Log (any context). The text carries its own prefix and line end. ---- */

enum { JOQ_LOG_ERROR = 0, JOQ_LOG_WARNING = 1, JOQ_LOG_INFO = 2, JOQ_LOG_RAW = 5 };

/* Information above level 2 is detail. Raw text continues the line before it. */
void JOQ_logWrite(uint32_t logClass, uint32_t level, const char *format, ...) JOQ_PRINTF(3);

/* ---- Memory ---- */

/*
 * DMA-safe up to 1 MiB, and aligned to a cache line, which is the most that align may ask for; flags is 0. Null for
 * size 0, more than 64 MiB or no memory, without a kernel warning.
 */
void *JOQ_memKAllocAlign(uint32_t size, uint32_t align, uint32_t flags);
void *JOQ_memKCallocAlign(uint32_t size, uint32_t align, uint32_t flags);
void JOQ_memKFree(void *memory);

/* 0 when every byte moved, else -1. A kernel address in place of the user address fails. */
int JOQ_memCopyFromUser(void *to, uintptr_t from, uint32_t length);
int JOQ_memCopyToUser(uintptr_t to, const void *from, uint32_t length);

/* The SoC SDK's names for the two copies. They return the number of bytes that did not move. */
unsigned long hi_copy_from_user(void *to, uintptr_t from, unsigned long length);
unsigned long hi_copy_to_user(uintptr_t to, const void *from, unsigned long length);

/* An uncached view of device registers or reserved memory; null on failure. */
void *JOQ_regRemap(uint32_t physical, uint32_t size);
void JOQ_regUnmap(void *mapping);
/* The cached address of a range in the kernel's linear mapping; null when that does not hold all of it. */
void *JOQ_memPhyToVirt(uint32_t physical, uint32_t size);

/*
 * The range tests of /dev/mem, for mapping size bytes from a page frame into a process: -EINVAL beyond the physical
 * address space, -EPERM for what the kernel keeps from /dev/mem. The caller's rights are not looked at.
 */
int JOQ_memCheckPhysical(uint32_t pageFrame, uint32_t size);

/*
 * Data-cache maintenance over [address, address + length) of the calling process; the last two words are ignored.
 * -1 for a range that is not wholly mapped or, when invalidating, not writable. Invalidating writes dirty lines back
 * first: dropping them could uncover what a page held before the process got it.
 */
int JOQ_cacheInv(uintptr_t address, uint32_t length, uint32_t reserved0, uint32_t reserved1);
int JOQ_cacheWb(uintptr_t address, uint32_t length, uint32_t reserved0, uint32_t reserved1);
int JOQ_cacheWbInv(uintptr_t address, uint32_t length, uint32_t reserved0, uint32_t reserved1);
/* Writes back a range of what JOQ_memPhyToVirt gave. -1 for one outside the linear mapping. Any context. */
int JOQ_cacheWbLinear(const void *address, uint32_t length);

/*
 * ---- Regular files (those of /proc too), opened with the rights of the calling process ----
 * A path gives -ESRCH in a process that is ending, as it may be in a device's release handler. Open files still work.
 */

typedef struct JOQ_File JOQ_File;
enum {
    JOQ_FILE_READ = 0,
    JOQ_FILE_REWRITE = 2 /* read-write, created, emptied */,
    JOQ_FILE_UPDATE = 4 /* not emptied */
};
enum { JOQ_SEEK_START = 0, JOQ_SEEK_END = 2 };

/* 0 when the path exists, JOQ_NO_SUCH_PATH when it does not, and another negative error when the lookup failed. */
int JOQ_fileAccess(const char *path, uint32_t mode);
enum { JOQ_NO_SUCH_PATH = -2 };
int JOQ_fileOpen(const char *path, uint32_t flags, JOQ_File **file);
int JOQ_fileRead(JOQ_File *file, void *buffer, uint32_t length);        /* bytes read (short at the end), or -1 */
int JOQ_fileWrite(JOQ_File *file, const void *buffer, uint32_t length); /* bytes written, or -1 */
int JOQ_fileSeek(JOQ_File *file, int32_t offset, uint32_t origin);
int JOQ_fileTell(JOQ_File *file, uint32_t *position);
int JOQ_fileTruncate(JOQ_File *file, uint32_t length);
int JOQ_fileSync(JOQ_File *file);
int JOQ_fileClose(JOQ_File *file);

/* ---- Time (any context, but for JOQ_msleep) ---- */

#define JOQ_TICKS_PER_SECOND 100u

typedef struct {
    uint32_t seconds;
    uint32_t microseconds;
} JOQ_TimeOfDay;

/* By high-resolution timer. In a thread of this layer it ends early once that thread is asked to stop. */
void JOQ_msleep(uint32_t ms);
void JOQ_mdelay(uint32_t ms); /* busy wait */
void JOQ_udelay(uint32_t us); /* busy wait */
/* Both count ticks from 0 at boot, whatever the kernel's HZ is. */
uint64_t JOQ_getOsTicks(void);
uint64_t JOQ_getTimeOfJiffies(void);
uint32_t JOQ_msecToTick(uint32_t ms); /* rounds up */
uint64_t JOQ_getCurTimeInMsec(void);  /* since boot */
uint64_t JOQ_getCurTimeInNsec(void);  /* since boot, by the clock that sleeps and time-outs go by */
int JOQ_getTimeOfDay(JOQ_TimeOfDay *time);
/* The kernel has no run-time support for dividing 64-bit numbers. */
uint64_t JOQ_divide(uint64_t dividend, uint32_t divisor);

/* ---- Threads and periodic tasks ---- */

typedef struct JOQ_Thread JOQ_Thread;
typedef struct JOQ_Task JOQ_Task;
enum { JOQ_SCHED_NORMAL = 0, JOQ_SCHED_REALTIME = 1 };

typedef struct {
    const char *name;
    JOQ_Callback function;
    void *argument;
    uint32_t schedClass;
    int32_t priority; /* from JOQ_thrGetMinPri to JOQ_thrGetMaxPri of the class; higher runs first */
} JOQ_ThrParams;

int JOQ_thrCreate(const JOQ_ThrParams *params, JOQ_Thread **thread);
/* Asks the thread to stop, which ends its sleeps and waits in this layer, and waits for it. Safe once it has ended. */
int JOQ_thrDelete(JOQ_Thread *thread);
bool JOQ_thrShouldStop(void); /* false outside a thread or task */
int32_t JOQ_thrGetMinPri(uint32_t schedClass);
int32_t JOQ_thrGetMaxPri(uint32_t schedClass);

#define JOQ_TASK_ENDLESS (-1)

/* A thread of the normal class that calls the function, sleeps for the period, and does so count times. */
typedef struct {
    const char *name;
    JOQ_Callback function;
    int32_t priority;
    uint32_t periodMs;
    int32_t count;
    void *argument;
} JOQ_TskParams;

int JOQ_tskCreate(const JOQ_TskParams *params, JOQ_Task **task);
int JOQ_tskDelete(JOQ_Task *task);

/* ---- Locks ---- */

typedef struct JOQ_Mutex JOQ_Mutex;
typedef struct JOQ_Spinlock JOQ_Spinlock;

int JOQ_mutexCreate(uint32_t type, JOQ_Mutex **mutex); /* type 0: plain, not recursive */
void JOQ_mutexLock(JOQ_Mutex *mutex);
void JOQ_mutexUnlock(JOQ_Mutex *mutex);
int JOQ_mutexDelete(JOQ_Mutex *mutex);

/*
 * A mutex that needs neither create nor delete, and so serves before any Init. It lies in a module's static data, all
 * zero but for its name ({.name = "..."}), and sets itself up at its first lock. Each is a lock class of its own under
 * that name, which goes with the module when it unloads. Not recursive. Anywhere else (the stack, an allocation) it
 * would turn the kernel's lock validator off for the rest of the boot, so a kernel that has the validator leaves such
 * a mutex out of it, with a warning, at its first lock.
 */
typedef struct {
    const char *name;
    uint32_t ready;
    uint64_t storage[24];
} JOQ_StaticMutex;

void JOQ_staticMutexLock(JOQ_StaticMutex *mutex);
void JOQ_staticMutexUnlock(JOQ_StaticMutex *mutex);

int JOQ_spinlockCreate(uint32_t type, JOQ_Spinlock **lock); /* type 0 */
void JOQ_spinLock(JOQ_Spinlock *lock);                      /* any context; masks interrupts */
void JOQ_spinUnlock(JOQ_Spinlock *lock);
int JOQ_spinlockDelete(JOQ_Spinlock *lock);

/*
 * ---- Waiting ----
 * Every wait gives -ETIMEDOUT when its time passes, and -EINTR when its thread is asked to stop or its process is
 * killed. Posting, waking, and anything with JOQ_NO_WAIT work in any context.
 */

typedef struct JOQ_Sem JOQ_Sem;
typedef struct JOQ_KWait JOQ_KWait;
typedef struct JOQ_Queue JOQ_Queue;

#define JOQ_TIMED_OUT (-110) /* -ETIMEDOUT */

int JOQ_semCreate(uint32_t count, JOQ_Sem **sem);
int JOQ_semPend(JOQ_Sem *sem, uint32_t ms);
void JOQ_semPost(JOQ_Sem *sem);
int JOQ_semDelete(JOQ_Sem *sem);

/* One flag: JOQ_kWaitDone sets it, also before anybody waits, and the wait that sees it clears it. */
int JOQ_kWaitCreate(JOQ_KWait **wait);
int JOQ_kWaitPend(JOQ_KWait *wait);                                  /* above 0 when woken */
int JOQ_kWaitPendTimeout(JOQ_KWait *wait, uint32_t ms);              /* above 0 when woken */
int JOQ_kWaitPendInterruptibleTimeout(JOQ_KWait *wait, uint32_t ms); /* the same, but any signal ends it */
void JOQ_kWaitDone(JOQ_KWait *wait);                                 /* also wakes those that poll on it */
int JOQ_kWaitDelete(JOQ_KWait *wait);

/*
 * Sleeps until a word that others count down reaches 0; neither a stop nor a signal ends it. Whoever takes the word to
 * 0 calls JOQ_wordWake() after that change, in any context. A wait that passes 30 s logs a warning, once, with its
 * caller and the count, and goes on.
 */
void JOQ_wordWaitZero(const uint32_t *word);
void JOQ_wordWake(const uint32_t *word);

typedef struct {
    uint16_t depth;
} JOQ_QueParams;

/* First in, first out; an item is any word, 0 included. A depth of 0 is refused. */
int JOQ_queCreate(const JOQ_QueParams *params, JOQ_Queue **queue);
int JOQ_quePut(JOQ_Queue *queue, uintptr_t item, uint32_t ms);
int JOQ_queGet(JOQ_Queue *queue, uintptr_t *item, uint32_t ms);
uint32_t JOQ_queGetCount(JOQ_Queue *queue);
int JOQ_queDelete(JOQ_Queue *queue);

/*
 * ---- Timers and work items ----
 * Their callbacks may sleep. Start and stop work in any context, the callback's included, and never wait. Delete waits
 * for a running callback, and holds even when that callback starts its timer or item again; from that callback it is
 * refused. Each has a thread of its own, so callbacks do not hold each other up.
 */

typedef struct JOQ_Timer JOQ_Timer;
typedef struct JOQ_KWorkque JOQ_KWorkque;
enum { JOQ_TIMER_ONE_SHOT = 0, JOQ_TIMER_PERIODIC = 1 };

typedef struct {
    JOQ_Callback function;
    void *argument;
    uint32_t mode;
    uint32_t periodMs;
} JOQ_TimerParams;

int JOQ_timerCreate(const JOQ_TimerParams *params, JOQ_Timer **timer);
/* A periodic timer refuses to start with a period of 0. */
int JOQ_timerStart(JOQ_Timer *timer);                         /* a running timer starts its period anew */
int JOQ_timerStartIn(JOQ_Timer *timer, uint32_t newPeriodMs); /* the same, with another period from now on */
int JOQ_timerStop(JOQ_Timer *timer);
int JOQ_timerDelete(JOQ_Timer *timer);

enum { JOQ_WORK_NORMAL = 0, JOQ_WORK_URGENT = 5 };

typedef struct {
    JOQ_Callback function;
    void *argument;
    uint32_t mode;
    uint32_t reserved[4];
} JOQ_KWorkqueParams;

/* An item that is already queued is not queued twice, and never runs twice at once. A start cuts a delay short. */
int JOQ_kWorkqueCreate(const JOQ_KWorkqueParams *params, JOQ_KWorkque **work);
int JOQ_kWorkqueStart(JOQ_KWorkque *work);
int JOQ_kWorkqueDelayStart(JOQ_KWorkque *work, uint32_t delayMs);
int JOQ_kWorkqueDelete(JOQ_KWorkque *work);

/* ---- Character devices: /dev/<name>, for root only. Handlers' results reach the caller unchanged. ---- */

typedef struct JOQ_KCdev JOQ_KCdev;
typedef struct JOQ_KFile JOQ_KFile; /* one open of a device */
struct module;

enum { JOQ_POLL_IN = 0x01, JOQ_POLL_PRI = 0x02, JOQ_POLL_RDNORM = 0x40 };

/* All 0 when preMmap is called. The mapping is refused unless it sets physical. */
typedef struct {
    uint32_t physical; /* map the physical pages at the mapping's offset, within the rights and limits of /dev/mem */
    uint32_t reserved;
    uint32_t cached;
} JOQ_KMmapAttrs;

typedef struct {
    int (*open)(JOQ_KFile *file);
    int (*release)(JOQ_KFile *file);
    int (*ioctl)(JOQ_KFile *file, uint32_t command, uintptr_t argument);
    int (*read)(JOQ_KFile *file, uintptr_t userBuffer, uint32_t length, int64_t *position);
    int (*write)(JOQ_KFile *file, uintptr_t userBuffer, uint32_t length, int64_t *position);
    uint32_t (*poll)(JOQ_KFile *file);
    int (*preMmap)(JOQ_KFile *file, JOQ_KMmapAttrs *attrs);
    int64_t (*lseek)(JOQ_KFile *file, int64_t offset, uint32_t origin); /* a result of 0 or more is the new position */
} JOQ_KCdevOps;

typedef struct {
    const char *name;        /* copied; not empty, and no other device's */
    uint32_t major;          /* 0: the layer chooses both numbers; else below 4096 */
    uint32_t minor;          /* below 1 << 20 */
    const JOQ_KCdevOps *ops; /* not null */
    void *userData;
    struct module *owner; /* held by every open, so that it cannot unload under one */
} JOQ_KCdevParams;

int JOQ_kCdevCreate(const JOQ_KCdevParams *params, JOQ_KCdev **device);
/* Waits for calls in progress. Later calls on a file that is still open fail and reach no handler. */
int JOQ_kCdevDelete(JOQ_KCdev *device);
int JOQ_kCdevGetUserData(JOQ_KFile *file, void **userData);
int JOQ_kCdevGetName(JOQ_KFile *file, const char **name);
/* From the poll handler: the caller is to be woken by JOQ_kWaitDone on this object. */
void JOQ_kCdevPollWait(JOQ_KFile *file, JOQ_KWait *wait);

/* ---- Proc files under /proc/joq_root, writable by root only ---- */

typedef struct JOQ_KProcDir JOQ_KProcDir;
typedef struct JOQ_KProcFile JOQ_KProcFile;
typedef struct JOQ_KProcSeq JOQ_KProcSeq;

#define JOQ_PROC_TEXT_SIZE 4096u  /* a longer write is refused */
#define JOQ_PROC_READ_SIZE 16384u /* the capacity that a read handler gets */

/* Gets a NUL-terminated kernel copy. A result of 0 reaches the writer as the whole length. */
typedef int (*JOQ_KProcWrite)(const char *text, uint32_t length, void *userData);

/* Either handler may be null. A read handler runs once for each open, at the first read. */
typedef struct {
    int (*read)(char *text, uint32_t capacity, void *userData); /* returns the length */
    JOQ_KProcWrite write;
} JOQ_KProcOps;

typedef struct {
    int (*show)(JOQ_KProcSeq *seq, void *userData); /* prints any amount; returns 0 */
    JOQ_KProcWrite write;
} JOQ_KProcSeqOps;

/*
 * A name is not empty, holds no '/', does not begin with a dot, has fewer than 64 characters, and is not in use in its
 * folder. A file needs a folder.
 */
int JOQ_kProcCreate(const char *name, JOQ_KProcDir **dir);
int JOQ_kProcDelete(JOQ_KProcDir *dir); /* files still in it vanish; their handles remain to be deleted */
/* The operations are copied. The handle is stored before a handler can run. */
int JOQ_kProcAddFile(JOQ_KProcDir *dir, const char *name, const JOQ_KProcOps *ops, void *userData,
                     JOQ_KProcFile **file);
int JOQ_kProcAddSeqFile(JOQ_KProcDir *dir, const char *name, const JOQ_KProcSeqOps *ops, void *userData,
                        JOQ_KProcFile **file);
int JOQ_kProcDelFile(JOQ_KProcFile *file); /* waits for handlers in progress */
void JOQ_kProcSeqPrint(JOQ_KProcSeq *seq, const char *format, ...) JOQ_PRINTF(2);
void JOQ_kProcSeqPrintV(JOQ_KProcSeq *seq, const char *format, __builtin_va_list arguments);

/* A file's message log: what its last command had to say, kept for its next reader. Text past 16 KiB is dropped. */
void JOQ_kProcLogWrite(JOQ_KProcFile *file, const char *format, ...) JOQ_PRINTF(2);
void JOQ_kProcLogWriteV(JOQ_KProcFile *file, const char *format, __builtin_va_list arguments);
void JOQ_kProcLogClear(JOQ_KProcFile *file);
uint32_t JOQ_kProcLogPrint(JOQ_KProcFile *file, JOQ_KProcSeq *seq); /* prints and empties it; returns the length */

/* ---- Symbols that other modules export ---- */

void *JOQ_symbolGet(const char *name); /* null when absent; otherwise its module stays loaded until the put */
void JOQ_symbolPut(const char *name);

C_DECLS_END

#endif
