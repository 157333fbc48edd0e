/* Character devices. An open file keeps its device's record alive, and every call passes a gate that deletion shuts. */
#include <linux/cdev.h>
#include <linux/completion.h>
#include <linux/device.h>
#include <linux/kref.h>
#include <linux/module.h>
#include <linux/mutex.h>
#include <linux/poll.h>
#include <linux/slab.h>

#include "internal.h"

/* Dynamic majors are few, so the devices that name none share one. */
#define SHARED_MINORS 256
/* Adding this to a count of n gives INT_MIN + n, which is negative, so enter() refuses new calls
   while leave() still counts the old ones down. With two calls in progress the gate goes to
   GATE_SHUT + 2 and reaches exactly GATE_SHUT when the second one leaves. */
#define GATE_SHUT INT_MIN

/* devicePoll() hands a handler's events to the kernel untranslated, so the values must be equal. */
_Static_assert(JOQ_POLL_IN == POLLIN && JOQ_POLL_PRI == POLLPRI && JOQ_POLL_RDNORM == POLLRDNORM, "poll events");

struct JOQ_KCdev {
    atomic_t gate; /* calls in progress, plus GATE_SHUT once deletion has begun */
    /* A copy, so the creator's table need not outlive the create call. */
    JOQ_KCdevOps ops;
    void *userData;
    struct module *owner;
    /* One for each open file whose open handler succeeded or is still running: the module
       references that deletion has to give back. */
    atomic_t ownerHolds; /* changes only inside the gate */
    struct completion drained;
    wait_queue_head_t pollers; /* woken by deletion */
    struct kref references;    /* the handle and each open file */
    struct list_head node;
    struct cdev *cdev;
    dev_t number;
    /* Allocated together with the record. */
    char name[];
};

struct JOQ_KFile {
    /* Null only in an open that found no device. */
    JOQ_KCdev *device;
    struct file *file;
    struct mutex pollLock;
    poll_table *pollTable; /* during the poll handler, under pollLock */
};

static LIST_HEAD(gDevices);
static DEFINE_MUTEX(gDevicesLock);
static struct class *gClass;
/* Its major also marks a number as shared, see releaseNumber(). */
static dev_t gFirstShared;

int joqDeviceInit(void)
{
    const int error = alloc_chrdev_region(&gFirstShared, 0, SHARED_MINORS, KBUILD_MODNAME);

    if (error)
        return error;
    gClass = class_create(THIS_MODULE, KBUILD_MODNAME);
    if (IS_ERR(gClass))
        unregister_chrdev_region(gFirstShared, SHARED_MINORS);
    return PTR_ERR_OR_ZERO(gClass);
}

void joqDeviceExit(void)
{
    class_destroy(gClass);
    unregister_chrdev_region(gFirstShared, SHARED_MINORS);
}

/* ---- Lifetime ---- */

static __always_inline bool enter(JOQ_KCdev *device) { return atomic_inc_unless_negative(&device->gate); }

/* Without a deletion the count falls to 0 at the lowest, so the comparison holds only for the last
   call to leave a shut gate. Nobody can enter by then, so drained is completed once. */
static __always_inline void leave(JOQ_KCdev *device)
{
    if (unlikely(atomic_dec_return(&device->gate) == GATE_SHUT))
        complete(&device->drained);
}

/* Plain kfree(), because JOQ_kCdevDelete() has already taken the handle out of the resource count;
   open files may keep the memory longer than that. */
static void freeDevice(struct kref *references) { kfree(container_of(references, JOQ_KCdev, references)); }

/* With gDevicesLock held. */
static JOQ_KCdev *findNumber(dev_t number)
{
    JOQ_KCdev *device;

    list_for_each_entry (device, &gDevices, node) {
        if (device->number == number)
            return device;
    }
    return NULL;
}

/* The reference is taken under the lock. Deletion needs the same lock to unlist the device before
   it drops its own reference, so the record cannot vanish between the search and kref_get(). */
static JOQ_KCdev *getDevice(dev_t number)
{
    JOQ_KCdev *device;

    mutex_lock(&gDevicesLock);
    device = findNumber(number);
    if (device)
        kref_get(&device->references);
    mutex_unlock(&gDevicesLock);
    return device;
}

static void dropOwner(JOQ_KCdev *device)
{
    atomic_dec(&device->ownerHolds);
    module_put(device->owner);
}

static void freeOpen(JOQ_KFile *open)
{
    if (open->device)
        kref_put(&open->device->references, freeDevice);
    kfree(open);
}

/* ---- File operations ---- */

/* Inside the gate. */
static int callOpen(JOQ_KCdev *device, JOQ_KFile *open)
{
    int result;

    /* The kernel pins only the module named in kFileOps, which is this one. The module that holds
       the handlers is pinned here, for as long as the file is open. */
    if (!try_module_get(device->owner))
        return -ENODEV;
    atomic_inc(&device->ownerHolds);
    result = device->ops.open ? device->ops.open(open) : 0;
    if (result != 0)
        dropOwner(device);
    /* The kernel has no meaning for a positive result of open. */
    return result > 0 ? -EIO : result;
}

/* -ENODEV stands both for a number that is not on the list and for a device whose deletion shut
   the gate after getDevice() found it. The kernel does not call release for a failed open, so
   everything is undone here. */
static int deviceOpen(struct inode *inode, struct file *file)
{
    JOQ_KFile *open = kzalloc(sizeof(*open), GFP_KERNEL);
    int error = -ENODEV;

    if (!open)
        return -ENOMEM;
    open->file = file;
    mutex_init(&open->pollLock);
    open->device = getDevice(inode->i_rdev);
    if (open->device && enter(open->device)) {
        error = callOpen(open->device, open);
        leave(open->device);
    }

    if (error)
        freeOpen(open);
    else
        file->private_data = open;
    return error;
}

static int deviceRelease(struct inode *inode, struct file *file)
{
    JOQ_KFile *open = file->private_data;
    JOQ_KCdev *device = open->device;

    /* When the gate is shut, the release handler is not called, and deletion gives back the owner
       reference of this file. Dropping it here as well would put the module twice. */
    if (enter(device)) {
        if (device->ops.release)
            device->ops.release(open);
        dropOwner(device);
        leave(device);
    }
    freeOpen(open);
    return 0;
}

/* The result of a handler of this open file; or absent when there is no such handler, or gone after deletion. */
#define CALL_HANDLER(open, handler, absent, gone, ...)                                                                 \
    ({                                                                                                                 \
        JOQ_KCdev *device_ = (open)->device;                                                                           \
        typeof(device_->ops.handler(open, ##__VA_ARGS__)) result_ = (gone);                                            \
                                                                                                                       \
        if (likely(enter(device_))) {                                                                                  \
            result_ = device_->ops.handler ? device_->ops.handler(open, ##__VA_ARGS__) : (absent);                     \
            leave(device_);                                                                                            \
        }                                                                                                              \
        result_;                                                                                                       \
    })

static long deviceIoctl(struct file *file, unsigned int command, unsigned long argument)
{
    JOQ_KFile *open = file->private_data;

    return CALL_HANDLER(open, ioctl, -ENOTTY, -ENODEV, command, argument);
}

static ssize_t deviceRead(struct file *file, char __user *buffer, size_t length, loff_t *position)
{
    JOQ_KFile *open = file->private_data;

    return CALL_HANDLER(open, read, -EINVAL, -ENODEV, (uintptr_t)buffer, length, position);
}

static ssize_t deviceWrite(struct file *file, const char __user *buffer, size_t length, loff_t *position)
{
    JOQ_KFile *open = file->private_data;

    return CALL_HANDLER(open, write, -EINVAL, -ENODEV, (uintptr_t)buffer, length, position);
}

static loff_t deviceSeek(struct file *file, loff_t offset, int origin)
{
    JOQ_KFile *open = file->private_data;
    const loff_t position = CALL_HANDLER(open, lseek, -ESPIPE, -ENODEV, offset, origin);

    /* A negative result is an error and leaves the file position alone. */
    if (position >= 0)
        file->f_pos = position;
    return position;
}

static unsigned int devicePoll(struct file *file, poll_table *table)
{
    JOQ_KFile *open = file->private_data;
    unsigned int events;

    /* Queued before the gate is tried: a deletion that shuts the gate later then finds this poller
       and wakes it. The other way round, a deletion between the two steps would be missed and the
       poller could sleep on. */
    poll_wait(file, &open->device->pollers, table);
    /* Threads that share the file may poll it at once, and each brings its own table. The lock
       keeps one from replacing the table that the other's handler is using through
       JOQ_kCdevPollWait(). */
    mutex_lock(&open->pollLock);
    open->pollTable = table;
    events = CALL_HANDLER(open, poll, DEFAULT_POLLMASK, POLLERR | POLLHUP);
    open->pollTable = NULL;
    mutex_unlock(&open->pollLock);
    return events;
}

static int deviceMmap(struct file *file, struct vm_area_struct *area)
{
    JOQ_KFile *open = file->private_data;
    /* Zeroed, so a handler that returns 0 without setting an address ends in -ENODEV, as does a
       positive result. */
    JOQ_KMmapAttrs attrs = {0};
    const int result = CALL_HANDLER(open, preMmap, -ENODEV, -ENODEV, &attrs);

    if (result < 0)
        return result;
    return result == 0 && attrs.physical ? joqMapToUser(area, attrs.cached) : -ENODEV;
}

static const struct file_operations kFileOps = {
    .owner = THIS_MODULE,
    .open = deviceOpen,
    .release = deviceRelease,
    .unlocked_ioctl = deviceIoctl,
    .read = deviceRead,
    .write = deviceWrite,
    .llseek = deviceSeek,
    .poll = devicePoll,
    .mmap = deviceMmap,
};

int JOQ_kCdevGetUserData(JOQ_KFile *file, void **userData)
{
    *userData = file->device->userData;
    return 0;
}
EXPORT_SYMBOL(JOQ_kCdevGetUserData);

/* The name lies in the device's record, so the pointer holds only while the file is open. */
int JOQ_kCdevGetName(JOQ_KFile *file, const char **name)
{
    *name = file->device->name;
    return 0;
}
EXPORT_SYMBOL(JOQ_kCdevGetName);

/* For use inside the poll handler, the only time when devicePoll() has the table set. */
void JOQ_kCdevPollWait(JOQ_KFile *file, JOQ_KWait *wait) { poll_wait(file->file, joqPollQueue(wait), file->pollTable); }
EXPORT_SYMBOL(JOQ_kCdevPollWait);

/* ---- Registration, with gDevicesLock held ---- */

static bool isNameTaken(const char *name)
{
    JOQ_KCdev *device;

    list_for_each_entry (device, &gDevices, node) {
        if (strcmp(device->name, name) == 0)
            return true;
    }
    return false;
}

static int claimNumber(JOQ_KCdev *device, const JOQ_KCdevParams *params)
{
    if (params->major != 0) {
        device->number = MKDEV(params->major, params->minor);
        /* MKDEV() packs 12 bits of major and 20 of minor without a check. A minor of 1048576 would
           spill into the major and read back as 0, so it is refused here. */
        if (MAJOR(device->number) != params->major || MINOR(device->number) != params->minor)
            return -EINVAL;
        /* Minors from 256 up lie outside the shared region and could be registered, but
           releaseNumber() goes by the major alone and would never give them back. */
        if (params->major == MAJOR(gFirstShared))
            return -EBUSY;
        return register_chrdev_region(device->number, 1, device->name);
    }

    /* Takes the lowest free minor: with 0 and 2 in use, 1. A deleted device's number is free again
       once it is off the list. */
    for (dev_t number = gFirstShared; number < gFirstShared + SHARED_MINORS; number++) {
        if (!findNumber(number)) {
            device->number = number;
            return 0;
        }
    }
    return -ENOSPC;
}

static void releaseNumber(JOQ_KCdev *device)
{
    if (MAJOR(device->number) != MAJOR(gFirstShared))
        unregister_chrdev_region(device->number, 1);
}

/* A node that is given no mode is root's alone. */
static int createNode(JOQ_KCdev *device)
{
    int error;

    /* Allocated apart from the record, because the kernel drops its reference to the cdev only
       after deviceRelease(), which may have freed the record. */
    device->cdev = cdev_alloc();
    if (!device->cdev)
        return -ENOMEM;
    device->cdev->owner = THIS_MODULE;
    device->cdev->ops = &kFileOps;
    /* From here on an open can arrive. It waits in getDevice() for gDevicesLock, which the creator
       holds until the device is listed or undone. */
    error = cdev_add(device->cdev, device->number, 1);
    if (error) {
        kobject_put(&device->cdev->kobj);
        return error;
    }

    error = PTR_ERR_OR_ZERO(device_create(gClass, NULL, device->number, NULL, "%s", device->name));
    if (error)
        cdev_del(device->cdev);
    return error;
}

static int registerDevice(JOQ_KCdev *device, const JOQ_KCdevParams *params)
{
    int error = isNameTaken(device->name) ? -EEXIST : claimNumber(device, params);

    if (error)
        return error;
    error = createNode(device);
    if (error)
        releaseNumber(device);
    else
        list_add_tail(&device->node, &gDevices);
    return error;
}

static void unregisterDevice(JOQ_KCdev *device)
{
    list_del(&device->node);
    device_destroy(gClass, device->number);
    cdev_del(device->cdev);
    releaseNumber(device);
}

/* ---- Creation and deletion ---- */

int JOQ_kCdevCreate(const JOQ_KCdevParams *params, JOQ_KCdev **handle)
{
    JOQ_KCdev *device;
    size_t nameSize;
    int error;

    if (!params->name || !params->name[0] || !params->ops)
        return -EINVAL;
    nameSize = strlen(params->name) + 1;
    /* The gate and ownerHolds are not set below: they count from the zeroes of a new handle. */
    device = joqNewHandle(KIND_DEVICE, sizeof(*device) + nameSize);
    if (!device)
        return -ENOMEM;
    memcpy(device->name, params->name, nameSize);
    device->ops = *params->ops;
    device->userData = params->userData;
    device->owner = params->owner;
    init_completion(&device->drained);
    init_waitqueue_head(&device->pollers);
    kref_init(&device->references);

    mutex_lock(&gDevicesLock);
    error = registerDevice(device, params);
    /* Stored before the lock is released, since a waiting open may run the handlers right after
       that. */
    if (!error)
        *handle = device;
    mutex_unlock(&gDevicesLock);

    /* The device was never listed, so no file can hold a reference and it is freed directly. */
    if (error)
        joqFreeHandle(KIND_DEVICE, device);
    return error;
}
EXPORT_SYMBOL(JOQ_kCdevCreate);

/* Must not be called from one of the device's own handlers: that call is counted in the gate, and
   the wait for it to leave would not end. */
int JOQ_kCdevDelete(JOQ_KCdev *device)
{
    int released;

    mutex_lock(&gDevicesLock);
    unregisterDevice(device);
    mutex_unlock(&gDevicesLock);

    if (atomic_add_return(GATE_SHUT, &device->gate) != GATE_SHUT)
        wait_for_completion(&device->drained);
    /* Only after the gate is shut, so that pollers who look again get POLLERR | POLLHUP instead of
       going back to sleep. */
    wake_up_all(&device->pollers);

    /* Files that are still open need the owner no more, and one whose start fails is freed whoever holds it. */
    while (atomic_read(&device->ownerHolds) > 0)
        dropOwner(device);

    released = JOQ_resourceRelease(&joqResources[KIND_DEVICE]);
    /* Frees the record now if no file is open, else the last freeOpen() does. */
    kref_put(&device->references, freeDevice);
    return released;
}
EXPORT_SYMBOL(JOQ_kCdevDelete);
