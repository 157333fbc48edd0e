/* /proc/bus/usb/devices: the file, and the walk over the buses that each read of it makes. */
#include "core/linux/usb_list.h"

#include <joq.h>
#include <joq_resources.h>
#include <linux/idr.h>
#include <linux/poll.h>
#include <linux/usb.h>
#include <linux/usb/hcd.h>

#include "core/linux/usb_text.h"
#include "platform/compat.h"

#define DIRECTORY "bus/usb"
#define FILE_NAME "devices"
#define DEEPEST_LEVEL 6

/* The USB core is looked up at each read, so that it may be absent, and may come and go while this driver is loaded. */
enum { BUSES, BUSES_LOCK, FIND_CHILD, CORE_SYMBOLS };
static const char *const core_names[CORE_SYMBOLS] = {"usb_bus_idr", "usb_bus_idr_lock", "usb_hub_find_child"};

/* One read. The whole list is made anew, and only the part that was asked for goes to the reader. */
struct reading {
    void *core[CORE_SYMBOLS];
    char *block; /* of the device in hand */
    loff_t to_skip;
    uintptr_t user_buffer;
    size_t wanted;
    size_t delivered;
    int error;
};

static bool gHaveCreatProc;

static bool is_over(const struct reading *reading) { return reading->error || reading->delivered == reading->wanted; }

static void deliver_block(struct reading *reading, size_t length)
{
    const size_t skipped = min_t(loff_t, reading->to_skip, length);
    const size_t share = min(length - skipped, reading->wanted - reading->delivered);

    reading->to_skip -= skipped;
    if (JOQ_memCopyToUser(reading->user_buffer + reading->delivered, reading->block + skipped, share))
        reading->error = -EFAULT;
    else
        reading->delivered += share;
}

/* A hub stays locked while its children are visited, so that none can leave. */
static void ZEL_UsbDeviceDump(struct reading *reading, struct usb_device *device, struct usb_place place)
{
    typeof(usb_hub_find_child) *find_child = reading->core[FIND_CHILD];
    struct usb_place below = {.level = place.level + 1};

    if (is_over(reading) || place.level > DEEPEST_LEVEL)
        return;

    usb_lock_device(device);
    deliver_block(reading, ZEL_describeUsbDevice(reading->block, device, place));
    for (; below.port < device->maxchild; below.port++) {
        struct usb_device *child = find_child(device, below.port + 1);

        if (child) {
            below.ordinal++;
            ZEL_UsbDeviceDump(reading, child, below);
        }
    }
    usb_unlock_device(device);
}

static void dump_buses(struct reading *reading)
{
    struct usb_bus *bus;
    int number;

    reading->block = JOQ_memKAllocAlign(ZEL_USB_TEXT_SIZE, 1, 0);
    if (!reading->block) {
        reading->error = -ENOMEM;
        return;
    }
    mutex_lock(reading->core[BUSES_LOCK]);
    idr_for_each_entry (reading->core[BUSES], bus, number) {
        if (bus_to_hcd(bus)->rh_registered)
            ZEL_UsbDeviceDump(reading, bus->root_hub, (struct usb_place){});
    }
    mutex_unlock(reading->core[BUSES_LOCK]);
    JOQ_memKFree(reading->block);
}

/* The kernel has already refused a negative position and a buffer outside user space. */
static ssize_t ZEL_UsbDevice_read(struct file *file, char __user *buffer, size_t count, loff_t *position)
{
    struct reading reading = {.to_skip = *position, .user_buffer = (uintptr_t)buffer, .wanted = count};
    int found = 0;

    while (found < CORE_SYMBOLS && (reading.core[found] = JOQ_symbolGet(core_names[found])))
        found++;
    if (found == CORE_SYMBOLS && count > 0)
        dump_buses(&reading);
    while (found > 0)
        JOQ_symbolPut(core_names[--found]);

    *position += reading.delivered;
    return reading.delivered ? reading.delivered : reading.error;
}

/*
 * Plugging a device in is no event here: each open is readable once, for the list as it stands. So nobody is put on a
 * wait queue, which an open file would outlive when the driver unloads.
 */
static unsigned int ZEL_UsbDevice_poll(struct file *file, struct poll_table_struct *table)
{
    const bool reported = file->f_version != 0;

    file->f_version = 1;
    return reported ? 0 : POLLIN | POLLRDNORM;
}

static const CompatProcOps usbfs_devices_fops = {
    .COMPAT_PROC_LSEEK = no_seek_end_llseek,
    .COMPAT_PROC(read) = ZEL_UsbDevice_read,
    .COMPAT_PROC(poll) = ZEL_UsbDevice_poll,
};

int ZEL_UsbdevProcInit(void)
{
    const int found = JOQ_fileAccess("/proc/" DIRECTORY, 0);

    if (found == 0)
        return 0;
    if (found != JOQ_NO_SUCH_PATH) /* the lookup failed, and the directory may be there */
        return -ENOMEM;

    struct proc_dir_entry *directory = JOQ_kernelCallFails() ? NULL : proc_mkdir(DIRECTORY, NULL);
    if (!directory)
        return -ENOMEM;
    /* Mode 0 gives the default, readable by all. */
    if (JOQ_kernelCallFails() || !proc_create(FILE_NAME, 0, directory, &usbfs_devices_fops)) {
        proc_remove(directory);
        return -ENOMEM;
    }
    gHaveCreatProc = true;
    return 0;
}

void ZEL_UsbdevProcDeinit(void)
{
    if (gHaveCreatProc)
        remove_proc_subtree(DIRECTORY, NULL);
    gHaveCreatProc = false;
}
