/* The test as a kernel module: its calls into the kernel, its access to kernel memory, and calls to its stand-ins. */
#include <linux/mm.h>
#include <linux/slab.h>
#include <linux/string.h>
#include <linux/uaccess.h>

#include "internal.h"
#include "rig.h"

int rig_record(const char *name, const u32 args[4])
{
    struct rig_event event = {.kind = RIG_EVENT_CALL};

    memcpy(event.call.args, args, sizeof(event.call.args));
    snprintf(event.call.name, sizeof(event.call.name), "%s", name);
    rig_post(&event);
    /* Not urgent, because the answer comes from shared memory and the caller need not wait for the
       fixture. */
    rig_notify(false);

    for (int i = 0; i < RIG_RESULTS && rig->state.results[i].name[0]; i++) {
        if (strncmp(rig->state.results[i].name, name, RIG_NAME_SIZE) == 0)
            return rig->state.results[i].value;
    }
    return 0;
}
EXPORT_SYMBOL_GPL(rig_record);

/* Must list every index below RIG_CALLBACKS, since the fixture hands out that many addresses. */
#define FOR_EACH_CALLBACK(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7)
/* A bare function pointer carries no context, so each callback is a function with its number built
   in: callback3 records under callback_names[3], read anew at each call. */
#define DEFINE_CALLBACK(n)                                                                                             \
    static int callback##n(u32 a, u32 b, u32 c, u32 d)                                                                 \
    {                                                                                                                  \
        return rig_record(rig->state.callback_names[n], (const u32[]){a, b, c, d});                                    \
    }
#define PUBLISH_CALLBACK(n) rig->callbacks[n] = (uintptr_t)callback##n;

FOR_EACH_CALLBACK(DEFINE_CALLBACK)

void rig_calls_init(void) { FOR_EACH_CALLBACK(PUBLISH_CALLBACK) }

/* On ARM a function ignores the arguments that it does not have, and a narrower result is the low word. */
static long call(struct rig_call __user *argument)
{
    u64 (*function)(u32, u32, u32, u32, u32, u32);
    struct rig_call request;
    const u32 *args = request.args;

    if (copy_from_user(&request, argument, sizeof(request)))
        return -EFAULT;
    function = (void *)request.function;
    request.result = function(args[0], args[1], args[2], args[3], args[4], args[5]);
    return copy_to_user(argument, &request, sizeof(request)) ? -EFAULT : 0;
}

static long allocate(struct rig_memory __user *argument, const struct rig_memory *memory)
{
    /* The copy comes from kmalloc with exactly this length, which is why RIG_FREE can release it
       with kfree(). */
    void *copy = memdup_user((void __user *)memory->user, memory->length);

    return IS_ERR(copy) ? PTR_ERR(copy) : put_user((u32)copy, &argument->kernel);
}

static long peek(const struct rig_memory *memory)
{
    /* Kernel memory is read into this block first and copied to the user from there, so a bad
       address on either side gives -EFAULT. A length of 600 goes as 256, 256 and 88 bytes. */
    u8 block[256];

    for (u32 done = 0; done < memory->length; done += sizeof(block)) {
        const u32 length = min_t(u32, sizeof(block), memory->length - done);

        if (compatReadKernel(block, (void *)(memory->kernel + done), length) ||
            copy_to_user((void __user *)(memory->user + done), block, length))
            return -EFAULT;
    }
    return 0;
}

static long poke(const struct rig_memory *memory)
{
    return copy_from_user((void *)memory->kernel, (void __user *)memory->user, memory->length) ? -EFAULT : 0;
}

long rig_calls_ioctl(unsigned int command, unsigned long argument)
{
    void __user *pointer = (void __user *)argument;
    struct rig_memory memory;

    /* These two come before the copy below because their argument is no rig_memory: one points to
       a rig_call, the other is the kernel address itself. */
    if (command == RIG_CALL)
        return call(pointer);
    if (command == RIG_FREE) {
        kfree((void *)argument);
        return 0;
    }
    if (copy_from_user(&memory, pointer, sizeof(memory)))
        return -EFAULT;
    switch (command) {
    case RIG_ALLOC:
        return allocate(pointer, &memory);
    case RIG_PEEK:
        return peek(&memory);
    case RIG_POKE:
        return poke(&memory);
    default:
        return -ENOTTY;
    }
}
