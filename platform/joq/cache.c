/*
 * Data-cache maintenance. A user address can fault at any moment, and a cache instruction that faults is
 * fatal. So the work is done through a kernel view of each page, which on ARMv7 reaches the same cache lines.
 */
#include <asm/cacheflush.h>
#include <asm/outercache.h>
#include <linux/highmem.h>
#include <linux/io.h>
#include <linux/pfn.h>

#include "internal.h"

static void flushLevels(void *address, phys_addr_t physical, size_t length)
{
    __cpuc_flush_dcache_area(address, length);
    outer_flush_range(physical, physical + length);
    /* Meanwhile the processor may have fetched ahead from the outer cache's stale lines. */
    if (IS_ENABLED(CONFIG_OUTER_CACHE))
        __cpuc_flush_dcache_area(address, length);
}

int joqFlushFrame(unsigned long frame, size_t offset, size_t length)
{
    const phys_addr_t physical = PFN_PHYS(frame) + offset;
    void __iomem *view;

    if (joqIsRam(frame)) {
        struct page *page = pfn_to_page(frame);

        flushLevels(kmap(page) + offset, physical, length);
        kunmap(page);
        return 0;
    }

    view = ioremap_cache(physical, length);
    if (!view)
        return -ENOMEM;
    flushLevels((void __force *)view, physical, length);
    iounmap(view);
    return 0;
}

static bool isCached(const struct vm_area_struct *area)
{
    const pteval_t type = pgprot_val(area->vm_page_prot) & L_PTE_MT_MASK;

    return type == L_PTE_MT_WRITETHROUGH || type == L_PTE_MT_WRITEBACK || type == L_PTE_MT_WRITEALLOC;
}

/* The range lies within one page. */
static int flushUserPage(uintptr_t address, size_t length, unsigned long access)
{
    struct vm_area_struct *area = find_vma(current->mm, address);
    unsigned long frame;
    struct page *page;
    int error;

    if (!area || address < area->vm_start || !(area->vm_flags & access))
        return -EFAULT;
    /* Nothing to do, and registers must never get a cached view. */
    if (!isCached(area))
        return 0;

    if (area->vm_flags & (VM_IO | VM_PFNMAP)) {
        error = follow_pfn(area, address, &frame);
        return error ? error : joqFlushFrame(frame, offset_in_page(address), length);
    }

    if (get_user_pages(address & PAGE_MASK, 1, 0, &page, NULL) != 1)
        return -EFAULT;
    error = joqFlushFrame(page_to_pfn(page), offset_in_page(address), length);
    put_page(page);
    return error;
}

static int flushUserRange(uintptr_t address, uint32_t length, unsigned long access)
{
    int error = 0;

    if (!current->mm || address > TASK_SIZE || length > TASK_SIZE - address)
        return -1;

    mmap_read_lock(current->mm);
    while (length && !error) {
        const size_t part = min_t(size_t, length, PAGE_SIZE - offset_in_page(address));

        error = fatal_signal_pending(current) ? -EINTR : flushUserPage(address, part, access);
        address += part;
        length -= part;
        cond_resched();
    }
    mmap_read_unlock(current->mm);
    return error ? -1 : 0;
}

int JOQ_cacheInv(uintptr_t address, uint32_t length, uint32_t reserved0, uint32_t reserved1)
{
    return flushUserRange(address, length, VM_WRITE);
}
EXPORT_SYMBOL(JOQ_cacheInv);

int JOQ_cacheWb(uintptr_t address, uint32_t length, uint32_t reserved0, uint32_t reserved1)
{
    return flushUserRange(address, length, VM_READ | VM_WRITE);
}
EXPORT_SYMBOL(JOQ_cacheWb);

int JOQ_cacheWbInv(uintptr_t address, uint32_t length, uint32_t reserved0, uint32_t reserved1)
{
    return flushUserRange(address, length, VM_WRITE);
}
EXPORT_SYMBOL(JOQ_cacheWbInv);

int JOQ_cacheWbLinear(const void *address, uint32_t length)
{
    if (length == 0)
        return 0;
    if (address + length < address || !virt_addr_valid(address) || !virt_addr_valid(address + length - 1))
        return -1;
    flushLevels((void *)address, virt_to_phys(address), length);
    return 0;
}
EXPORT_SYMBOL(JOQ_cacheWbLinear);
