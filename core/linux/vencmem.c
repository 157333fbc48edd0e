/* The kernel's side of /dev/vencmem. */
#include "core/linux/vencmem.h"

#include <linux/device.h>
#include <linux/fs.h>
#include <linux/mm.h>
#include <linux/module.h>

#include <joq.h>
#include <joq_resources.h>

#define VENC_NAME "vencmem"
#define VENC_MINOR 12

static struct file_operations memory_fops;
static struct class *mem_class;
static const struct vm_operations_struct mmap_mem_ops;

/* Both halves show the same pages, so that what wraps at the end of a ring buffer can be read in one piece. */
static int mmap_venc(struct file *file, struct vm_area_struct *area)
{
    const unsigned long half = (area->vm_end - area->vm_start) / 2;
    const unsigned long frame = area->vm_pgoff;
    const int error = PAGE_ALIGNED(half) ? JOQ_memCheckPhysical(frame, half) : -EINVAL;

    if (error)
        return error;
    area->vm_page_prot = phys_mem_access_prot(file, frame, half, area->vm_page_prot);
    area->vm_ops = &mmap_mem_ops;
    for (unsigned long start = area->vm_start; start < area->vm_end; start += half) {
        if (remap_pfn_range(area, start, frame, half, area->vm_page_prot))
            return -EAGAIN;
    }
    return 0;
}

int ZEL_vencCopyOperations(const char *memPath)
{
    struct file *mem = JOQ_kernelCallFails() ? ERR_PTR(-ENOMEM) : filp_open(memPath, O_RDONLY, 0);

    if (IS_ERR(mem))
        return PTR_ERR(mem);
    memory_fops = *mem->f_op;
    memory_fops.owner = THIS_MODULE; /* the table is in this module, so an open or a mapping must hold that */
    memory_fops.mmap = mmap_venc;
    filp_close(mem, NULL);
    return 0;
}

int ZEL_vencRegisterMajor(int major)
{
    const int result = JOQ_kernelCallFails() ? -ENOMEM : register_chrdev(major, VENC_NAME, &memory_fops);

    return result == 0 ? major : result;
}

void ZEL_vencUnregisterMajor(int major) { unregister_chrdev(major, VENC_NAME); }

/* The node gets the default name and mode. */
static char *mem_devnode(struct device *device, umode_t *mode) { return NULL; }

int ZEL_vencCreateClass(void)
{
    mem_class = JOQ_kernelCallFails() ? ERR_PTR(-ENOMEM) : class_create(THIS_MODULE, "vencmem_class");
    if (IS_ERR(mem_class))
        return PTR_ERR(mem_class);
    mem_class->devnode = mem_devnode;
    return 0;
}

void ZEL_vencDestroyClass(void) { class_destroy(mem_class); }

int ZEL_vencCreateNode(int major)
{
    if (JOQ_kernelCallFails())
        return -ENOMEM;
    return PTR_ERR_OR_ZERO(device_create(mem_class, NULL, MKDEV(major, VENC_MINOR), NULL, VENC_NAME));
}

void ZEL_vencDestroyNode(int major) { device_destroy(mem_class, MKDEV(major, VENC_MINOR)); }
