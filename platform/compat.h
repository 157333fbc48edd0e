/* Every difference between Linux 4.9 and 6.1 that the project's kernel C meets. */
#ifndef PLATFORM_COMPAT_H
#define PLATFORM_COMPAT_H

#include <linux/version.h>

/* ---- SPI ---- */

#include <linux/platform_device.h>
#include <linux/sched.h>
#include <linux/spi/spi.h>
#if LINUX_VERSION_CODE >= KERNEL_VERSION(4, 11, 0)
#include <linux/sched/task_stack.h>
#endif

/* The controller of that bus, to be given back with spi_master_put(), or null. */
static inline struct spi_master *compatSpiGetController(u16 bus)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 16, 0)
    /* Neither a look-up nor the controllers' class is exported, but a blank controller points to its class. */
    struct spi_master *blank = spi_alloc_master(&platform_bus, 0);
    struct device *found;
    char name[sizeof("spi65535")];

    if (!blank)
        return NULL;
    snprintf(name, sizeof(name), "spi%u", bus);
    found = class_find_device_by_name(blank->dev.class, name);
    spi_master_put(blank);
    return found ? container_of(found, struct spi_master, dev) : NULL;
#else
    return spi_busnum_to_master(bus);
#endif
}

/* ---- For rig.ko ---- */

#include <linux/uaccess.h>

/* The qualifier of the state that a PWM controller is given. */
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 4, 0)
#define COMPAT_PWM_APPLY_CONST const
#else
#define COMPAT_PWM_APPLY_CONST
#endif

/* A copy that fails, instead of faulting, on an address that is not mapped. */
static inline long compatReadKernel(void *to, const void *from, size_t size)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 8, 0)
    return copy_from_kernel_nofault(to, from, size);
#else
    return probe_kernel_read(to, from, size);
#endif
}

/*
 * Before 4.11 an IDA keeps the layers that it preallocates in itself, until ida_destroy(). The input core's exit never
 * destroys the IDA of its minor numbers, so each unload of input-core leaks what the IDA held. rig.ko frees it instead.
 */
#define COMPAT_INPUT_CORE_LEAKS_ITS_MINORS (LINUX_VERSION_CODE < KERNEL_VERSION(4, 11, 0))

/* ---- Scheduling ---- */

#include <linux/sched.h>
#if LINUX_VERSION_CODE >= KERNEL_VERSION(4, 11, 0)
#include <linux/sched/signal.h>
#include <linux/sched/task.h>
#include <uapi/linux/sched/types.h>
#endif

static inline int compatSetFifo(struct task_struct *task, int priority)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 9, 0)
    const struct sched_attr attributes = {.sched_policy = SCHED_FIFO, .sched_priority = priority};

    return sched_setattr_nocheck(task, &attributes);
#else
    const struct sched_param parameters = {.sched_priority = priority};

    return sched_setscheduler_nocheck(task, SCHED_FIFO, &parameters);
#endif
}

/*
 * ---- Lock classes in allocated memory ----
 *
 * Before 5.1 there are none, and such a lock joins the one class that is never validated. The device core named that
 * class when it first took a device's mutex, and lockdep warns of a lock in it by any other name, so the lock takes
 * the device core's name (the very string: lockdep compares the pointers), and lists of held locks show that name.
 */

#include <linux/lockdep.h>
#include <linux/platform_device.h>

static inline struct lock_class_key *compatRegisterLockClass(struct lock_class_key *key)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 1, 0)
    lockdep_register_key(key);
#elif defined(CONFIG_LOCKDEP)
    key = &__lockdep_no_validate__;
#endif
    return key;
}

/* The name to give a lock of the class that compatRegisterLockClass() returned. */
static inline const char *compatLockClassName(const char *name)
{
#if LINUX_VERSION_CODE < KERNEL_VERSION(5, 1, 0) && defined(CONFIG_LOCKDEP)
    name = platform_bus.mutex.dep_map.name;
#endif
    return name;
}

static inline void compatUnregisterLockClass(struct lock_class_key *key)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 1, 0)
    lockdep_unregister_key(key);
#endif
}

/*
 * ---- A module's memory ----
 *
 * The lock validator takes a class key that nobody registered only from static data, a loaded module's among it.
 * The 4.9 releases let a module ask the validator's own test of a module's memory. 5.9 keeps it to the kernel, and so
 * do the later stable releases of 4.14, 4.19 and 5.4, so no other release is trusted to have it. There the module area
 * stands for it, as ARM puts every module in that area unless module PLTs let it fall back to other memory. Either way
 * the answer is for the module's data, not for its per-CPU copies.
 */

#include <asm/memory.h>
#include <linux/module.h>

static inline bool compatInLoadedModule(const void *address)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(4, 9, 0) && LINUX_VERSION_CODE < KERNEL_VERSION(4, 10, 0)
    bool found;

    preempt_disable(); /* so that the module stays while it is looked at */
    found = __module_address((unsigned long)address) != NULL;
    preempt_enable();
    return found;
#else
    return (unsigned long)address >= MODULES_VADDR && (unsigned long)address < MODULES_END;
#endif
}

/* ---- The kernel's full symbol table, which newer kernels keep from modules ---- */

#include <linux/kallsyms.h>

static inline void *compatFindKernelSymbol(const char *name)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 7, 0)
    return NULL;
#else
    return (void *)kallsyms_lookup_name(name);
#endif
}

/* ---- Memory ---- */

#include <linux/mm.h>
#include <linux/vmalloc.h>

#if LINUX_VERSION_CODE < KERNEL_VERSION(5, 8, 0)
#define mmap_read_lock(mm) down_read(&(mm)->mmap_sem)
#define mmap_read_unlock(mm) up_read(&(mm)->mmap_sem)
#endif

static inline void *compatVmalloc(size_t size, gfp_t flags)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 8, 0)
    return __vmalloc(size, flags);
#else
    return __vmalloc(size, flags | __GFP_HIGHMEM, PAGE_KERNEL);
#endif
}

/* ---- Files ---- */

#include <linux/fs.h>

/* Newer kernels move data to and from kernel memory only by the iterator operations, and complain of other files. */
static inline ssize_t compatKernelRead(struct file *file, void *buffer, size_t length, loff_t *position)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 10, 0)
    if (!(file->f_mode & FMODE_READ) || !file->f_op->read_iter || file->f_op->read)
        return -EINVAL;
    return kernel_read(file, buffer, length, position);
#else
    const ssize_t count = kernel_read(file, *position, buffer, length);

    if (count > 0)
        *position += count;
    return count;
#endif
}

static inline ssize_t compatKernelWrite(struct file *file, const void *buffer, size_t length, loff_t *position)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 10, 0)
    if (!(file->f_mode & FMODE_WRITE) || !file->f_op->write_iter || file->f_op->write)
        return -EINVAL;
    return kernel_write(file, buffer, length, position);
#else
    const ssize_t count = kernel_write(file, buffer, length, *position);

    if (count > 0)
        *position += count;
    return count;
#endif
}

/* ---- Terminals ---- */

#include <linux/tty.h>

/* 1 when the last bit has left, 0 while the port still sends, or a negative errno. */
static inline int compatTtyTransmitterEmpty(struct file *file, struct tty_struct *tty)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 10, 0)
    /* The line status can only be asked into user memory. The port's driver waits for it instead, in whole ticks. */
    if (tty_hung_up_p(file))
        return -EIO;
    if (tty_chars_in_buffer(tty) != 0)
        return 0;
    tty_wait_until_sent(tty, HZ / 2);
    return 1;
#else
    const mm_segment_t limit = get_fs();
    unsigned int status = 0;
    long result;

    set_fs(KERNEL_DS);
    result = file->f_op->unlocked_ioctl(file, TIOCSERGETLSR, (unsigned long)&status);
    set_fs(limit);
    if (result == -ENOTTY) /* no UART, so nothing lies beyond the buffer */
        return tty_chars_in_buffer(tty) == 0;
    return result < 0 ? result : (status & TIOCSER_TEMT) != 0;
#endif
}

/* ---- Proc files ---- */

#include <linux/proc_fs.h>

/* static const CompatProcOps ops = {.COMPAT_PROC(read) = ..., .COMPAT_PROC_LSEEK = ...}; */
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 6, 0)
typedef struct proc_ops CompatProcOps;
#define COMPAT_PROC(operation) proc_##operation
#define COMPAT_PROC_LSEEK proc_lseek
#else
typedef struct file_operations CompatProcOps;
#define COMPAT_PROC(operation) operation
#define COMPAT_PROC_LSEEK llseek
#endif

#if LINUX_VERSION_CODE < KERNEL_VERSION(5, 17, 0)
#define pde_data(inode) PDE_DATA(inode)
#endif

/* ---- Injected failures ---- */

#ifdef CONFIG_FAULT_INJECTION
#include <linux/kernel.h>
#include <linux/printk.h>
#include <linux/string.h>

#ifdef CONFIG_STACKTRACE
#include <linux/stacktrace.h>

/* Fills the frames with the return addresses of the current thread's innermost callers, and zeros after them. */
static inline void compatSaveStack(unsigned long *frames, unsigned int count)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 2, 0)
    stack_trace_save(frames, count, 0);
#else
    struct stack_trace trace = {.entries = frames, .max_entries = count};

    save_stack_trace(&trace);
#endif
}

/* The traced depth: deep enough for the outermost function of a class's start, in hex, within printk's line. */
#define COMPAT_TRACED_FRAMES 48

/*
 * Writes the return addresses of the current thread's innermost callers in hex, each after a space. Not inlined, so
 * that its frames and its caller's text do not share one stack frame.
 */
static noinline __maybe_unused void compatFormatCallers(char *text, size_t size)
{
    unsigned long frames[COMPAT_TRACED_FRAMES] = {0};
    size_t used = 0;
    unsigned int frame;

    compatSaveStack(frames, ARRAY_SIZE(frames));
    text[0] = '\0';
    for (frame = 0; frame < ARRAY_SIZE(frames) && frames[frame] != 0 && frames[frame] != ULONG_MAX && used < size;
         ++frame)
        used += scnprintf(text + used, size - used, " %lx", frames[frame]);
}

/* Room for the callers' addresses: a space and up to eight digits each. */
#define COMPAT_CALLERS_TEXT (COMPAT_TRACED_FRAMES * 9 + 1)

/*
 * Logs one line, "<what> failed at <frame> < <frame> < ...", innermost first, so that a test can tell which function
 * made the call that a fault injection failed, and a second, "<what> failed, traced at <address> ...", with the whole
 * stack in hex, from which it tells the call's place and the class that made it. Only kernels with fault injection
 * have them.
 */
static inline void compatLogInjectedFailure(const char *what)
{
    unsigned long frames[12] = {0};
    char callers[COMPAT_CALLERS_TEXT];

    compatSaveStack(frames, ARRAY_SIZE(frames));
    pr_info("%s failed at %pS < %pS < %pS < %pS < %pS < %pS < %pS < %pS < %pS < %pS < %pS < %pS\n", what,
            (void *)frames[0], (void *)frames[1], (void *)frames[2], (void *)frames[3], (void *)frames[4],
            (void *)frames[5], (void *)frames[6], (void *)frames[7], (void *)frames[8], (void *)frames[9],
            (void *)frames[10], (void *)frames[11]);
    compatFormatCallers(callers, sizeof(callers));
    pr_info("%s failed, traced at%s\n", what, callers);
}

/*
 * Logs one line, "<what> traced, at <address> <address> ...", with the return addresses of the innermost callers in
 * hex, for a test that asks which function makes each call of a kind.
 */
static inline void compatTraceCallers(const char *what)
{
    char callers[COMPAT_CALLERS_TEXT];

    compatFormatCallers(callers, sizeof(callers));
    pr_info("%s traced, at%s\n", what, callers);
}

/* Room for the text of a traced line: with the callers' addresses it stays within printk's line. */
#define COMPAT_TRACED_TEXT 384

/*
 * Logs a line of text with its callers in one printk, "<what> traced, at <address> ...: <text>", so that no other
 * thread's line comes between the stack and the text. The line ends where the text does; a text too long for its room
 * is cut, and then ends in " [cut]", so that the cut neither runs into the next line nor passes for the whole text.
 */
static inline void compatTraceText(const char *what, struct va_format *text)
{
    char callers[COMPAT_CALLERS_TEXT];
    char line[COMPAT_TRACED_TEXT];
    const bool cut = vsnprintf(line, sizeof(line), text->fmt, *text->va) >= (int)sizeof(line);
    size_t length = strlen(line);

    if (length > 0 && line[length - 1] == '\n')
        line[--length] = '\0';
    compatFormatCallers(callers, sizeof(callers));
    pr_info("%s traced, at%s: %s%s\n", what, callers, line, cut ? " [cut]" : "");
}
#else
/* A kernel without stack traces has no callers to log. */
static inline void compatLogInjectedFailure(const char *what) {}
static inline void compatTraceCallers(const char *what) {}
static inline void compatTraceText(const char *what, struct va_format *text) {}
#endif

#include <linux/atomic.h>

/*
 * Whether this call of a kind that a test may fail is to fail: its callers are logged when `trace` is set, and the call
 * that takes `countdown` to 0 is logged as "<what> failed ..." and then by `kindLine` with its kind, as in "joq: the
 * release that failed is of the kind mutex".
 */
static inline bool compatFailsHere(atomic_t *countdown, bool trace, const char *what, const char *kindLine,
                                   const char *kind)
{
    if (trace)
        compatTraceCallers(what);
    if (atomic_dec_if_positive(countdown) != 0)
        return false;
    compatLogInjectedFailure(what);
    pr_info("%s %s\n", kindLine, kind);
    return true;
}
#endif

#endif
