/* Views of physical memory, for the kernel and for processes. */
#include <linux/capability.h>
#include <linux/io.h>
#include <linux/ioport.h>
#include <linux/mutex.h>
#include <linux/pfn.h>
#include <linux/slab.h>

#include "internal.h"

typedef struct {
    unsigned long first;
    unsigned long count;
} Frames;

typedef struct {
    struct list_head node;
    void *address;
    Frames frames;
    bool isRam;
} Mapping;

static LIST_HEAD(gMappings);
static DEFINE_MUTEX(gMappingsLock);

/* The page frames under a range; none when it is empty, wraps, or is larger than the kernel could map. */
static Frames framesOf(uint32_t physical, uint32_t size)
{
    const uint32_t last = physical + size - 1;

    if (size == 0 || last < physical || size > 0ul - PAGE_OFFSET)
        return (Frames){0, 0};
    return (Frames){PFN_DOWN(physical), PFN_DOWN(last) - PFN_DOWN(physical) + 1};
}

bool joqIsRam(unsigned long frame) { return pfn_valid(frame) && page_is_ram(frame); }

static unsigned long countRam(Frames frames)
{
    unsigned long count = 0;

    for (unsigned long frame = frames.first; frame < frames.first + frames.count; frame++)
        count += joqIsRam(frame);
    return count;
}

/* Keeps the kernel's cached view of these pages from hiding or overwriting what passes through an uncached one. */
static void flushRam(Frames frames)
{
    for (unsigned long frame = frames.first; frame < frames.first + frames.count; frame++)
        joqFlushFrame(frame, 0, PAGE_SIZE);
}

/* ioremap() refuses RAM, which must keep the memory type "normal" in every view. Write-combining is that, uncached. */
static void *mapRam(Frames frames)
{
    struct page **pages = kmalloc_array(frames.count, sizeof(*pages), GFP_KERNEL | __GFP_NOWARN);
    void *address;

    if (!pages)
        return NULL;
    for (unsigned long i = 0; i < frames.count; i++)
        pages[i] = pfn_to_page(frames.first + i);
    address = vmap(pages, frames.count, VM_MAP, pgprot_writecombine(PAGE_KERNEL));
    kfree(pages);
    if (address)
        flushRam(frames);
    return address;
}

void *JOQ_regRemap(uint32_t physical, uint32_t size)
{
    const Frames frames = framesOf(physical, size);
    const unsigned long ramFrames = countRam(frames);
    Mapping *mapping;
    void *base;

    if (frames.count == 0 || frames.count > PFN_DOWN(VMALLOC_END - VMALLOC_START))
        return NULL;
    if (ramFrames != 0 && ramFrames != frames.count)
        return NULL;
    mapping = joqNewHandle(KIND_MAPPING, sizeof(*mapping));
    if (!mapping)
        return NULL;

    base = ramFrames ? mapRam(frames) : (void __force *)ioremap(PFN_PHYS(frames.first), frames.count * PAGE_SIZE);
    if (!base) {
        joqFreeHandle(KIND_MAPPING, mapping);
        return NULL;
    }
    *mapping = (Mapping){.address = base + offset_in_page(physical), .frames = frames, .isRam = ramFrames != 0};

    mutex_lock(&gMappingsLock);
    list_add(&mapping->node, &gMappings);
    mutex_unlock(&gMappingsLock);
    return base + offset_in_page(physical);
}
EXPORT_SYMBOL(JOQ_regRemap);

static Mapping *takeMapping(const void *address)
{
    Mapping *mapping, *found = NULL;

    mutex_lock(&gMappingsLock);
    list_for_each_entry (mapping, &gMappings, node) {
        if (mapping->address == address) {
            list_del(&mapping->node);
            found = mapping;
            break;
        }
    }
    mutex_unlock(&gMappingsLock);
    return found;
}

void JOQ_regUnmap(void *address)
{
    Mapping *mapping = takeMapping(address);
    void *base = address - offset_in_page(address);

    if (!mapping)
        return;
    if (mapping->isRam) {
        vunmap(base);
        flushRam(mapping->frames);
    } else {
        iounmap((void __force __iomem *)base);
    }
    joqFreeHandle(KIND_MAPPING, mapping);
}
EXPORT_SYMBOL(JOQ_regUnmap);

void *JOQ_memPhyToVirt(uint32_t physical, uint32_t size)
{
    const Frames frames = framesOf(physical, size);

    if (frames.count == 0 || countRam(frames) != frames.count)
        return NULL;
    if (PageHighMem(pfn_to_page(frames.first + frames.count - 1)))
        return NULL;
    return phys_to_virt(physical);
}
EXPORT_SYMBOL(JOQ_memPhyToVirt);

/* Trying to claim a range is the one way that a module has to learn whether a driver holds any of it. */
static bool isClaimed(Frames frames)
{
    if (!request_mem_region(PFN_PHYS(frames.first), PFN_PHYS(frames.count), KBUILD_MODNAME))
        return true;
    release_mem_region(PFN_PHYS(frames.first), PFN_PHYS(frames.count));
    return false;
}

int JOQ_memCheckPhysical(uint32_t pageFrame, uint32_t size)
{
    const Frames frames = {pageFrame, PFN_UP((u64)size)};

    if (size == 0 || (u64)frames.first + frames.count - 1 > PHYS_MASK >> PAGE_SHIFT)
        return -EINVAL;
    if (IS_ENABLED(CONFIG_STRICT_DEVMEM) && countRam(frames) != 0)
        return -EPERM;
    if (IS_ENABLED(CONFIG_IO_STRICT_DEVMEM) && isClaimed(frames))
        return -EPERM;
    return 0;
}
EXPORT_SYMBOL(JOQ_memCheckPhysical);

int joqMapToUser(struct vm_area_struct *area, bool cached)
{
    const unsigned long size = area->vm_end - area->vm_start;
    const int error = capable(CAP_SYS_RAWIO) ? JOQ_memCheckPhysical(area->vm_pgoff, size) : -EPERM;

    if (error)
        return error;
    if (!cached) {
        area->vm_page_prot =
            joqIsRam(area->vm_pgoff) ? pgprot_writecombine(area->vm_page_prot) : pgprot_noncached(area->vm_page_prot);
    }
    return remap_pfn_range(area, area->vm_start, area->vm_pgoff, size, area->vm_page_prot) ? -EAGAIN : 0;
}
