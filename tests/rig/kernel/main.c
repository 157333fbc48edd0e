/* rig.ko, the SoC of the emulated board: its start, and /dev/rig, through which the fixture works it. */
#include <linux/fs.h>
#include <linux/io.h>
#include <linux/miscdevice.h>
#include <linux/mm.h>
#include <linux/of.h>
#include <linux/of_address.h>
#include <linux/platform_device.h>
#include <linux/rcupdate.h>
#include <linux/uaccess.h>
#include <linux/vmalloc.h>

#include "internal.h"

/* Sets up the emulated SoC and serves the fixture's ioctls on /dev/rig. `rig` is a single
   allocation that the kernel side uses directly and the fixture maps, so state, events and
   transfer data need no ioctl to be seen by both. The shared memory must exist before anything is
   set up that writes to it, and /dev/rig is registered last, so that nobody opens it before the
   rest is there. Opening and closing it attach and detach the fixture. */
struct rig_shared *rig;
static void *reserved;

static int map_reserved_memory(void)
{
    struct device_node *node = of_find_node_by_name(NULL, "memlimit");
    struct resource region;
    int error = node ? of_address_to_resource(node, 0, &region) : -ENODEV;

    /* Accepts null, so a missing node needs no path of its own. */
    of_node_put(node);
    if (error)
        return error;
    reserved = memremap(region.start, resource_size(&region), MEMREMAP_WB);
    /* The fixture gets both views of the region: its physical base and size, and the address at
       which the kernel has it mapped. */
    rig->reserved_base = region.start;
    rig->reserved_size = resource_size(&region);
    rig->reserved_address = (uintptr_t)reserved;
    return reserved ? 0 : -ENOMEM;
}

static void reset(void)
{
    rig_soc_reset();
    rig_pwm_reset();
    memset(&rig->state, 0, sizeof(rig->state));
    memset(reserved, 0, rig->reserved_size);
}

static long drive(struct rig_drive __user *argument)
{
    struct rig_drive request;

    if (copy_from_user(&request, argument, sizeof(request)))
        return -EFAULT;
    /* rig_drive() uses the number as an index without a check of its own. */
    if (request.pin >= RIG_PINS)
        return -EINVAL;
    rig_drive(&request);
    /* Brings the time of the change back to the fixture. */
    return copy_to_user(argument, &request, sizeof(request)) ? -EFAULT : 0;
}

static long rig_ioctl(struct file *file, unsigned int command, unsigned long argument)
{
    switch (command) {
    case RIG_RESET:
        reset();
        return 0;
    case RIG_WAIT:
        return rig_wait();
    case RIG_ANSWER:
        rig_answer(argument);
        return 0;
    case RIG_DRIVE:
        return drive((void __user *)argument);
    case RIG_SETTLE:
        rcu_barrier();
        return 0;
    default:
        return rig_calls_ioctl(command, argument);
    }
}

static int rig_open(struct inode *inode, struct file *file) { return rig_attach(); }

static int rig_release(struct inode *inode, struct file *file)
{
    rig_detach();
    return 0;
}

/* Works only on memory made for user mappings, and refuses an area larger than the allocation. */
static int rig_mmap(struct file *file, struct vm_area_struct *area) { return remap_vmalloc_range(area, rig, 0); }

static const struct file_operations operations = {
    .owner = THIS_MODULE,
    .open = rig_open,
    .release = rig_release,
    .unlocked_ioctl = rig_ioctl,
    .mmap = rig_mmap,
};

static struct miscdevice device = {.minor = MISC_DYNAMIC_MINOR, .name = "rig", .fops = &operations, .mode = 0600};

/* A board is of no use without its SoC, which for the same reason never unloads. */
static void must(int error, const char *what)
{
    if (error)
        panic("rig: cannot set up %s: error %d", what, error);
}

static int __init rig_init(void)
{
    struct platform_device *soc = platform_device_register_simple("rig", PLATFORM_DEVID_NONE, NULL, 0);

    must(PTR_ERR_OR_ZERO(soc), "the SoC's device");
    /* vmalloc_user() gives zeroed memory that may be mapped to user space, as rig_mmap() needs.
       The zeros also make head and tail start equal. */
    rig = vmalloc_user(sizeof(*rig));
    must(rig ? 0 : -ENOMEM, "the shared memory");
    rig_calls_init();
    must(map_reserved_memory(), "the memlimit region");
    must(rig_pins_init(&soc->dev), "the pins");
    must(rig_buses_init(&soc->dev), "the buses");
    must(rig_pwm_init(&soc->dev), "the PWM channels");
    must(rig_soc_init(), "the SoC operations");
    must(rig_kernel_modules_init(), "the watch on the kernel's modules");
    must(misc_register(&device), "/dev/rig");
    return 0;
}
module_init(rig_init);

MODULE_DESCRIPTION("The SoC of the emulated board");
MODULE_LICENSE("GPL");
