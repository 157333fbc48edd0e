/* Allocation, and copies across the user boundary. */
#include <linux/sizes.h>
#include <linux/slab.h>
#include <linux/uaccess.h>

#include "internal.h"

#define LARGEST_CONTIGUOUS SZ_1M
#define LARGEST_ALLOCATION SZ_64M

static void *allocate(uint32_t size, uint32_t align, gfp_t zero)
{
    const gfp_t flags = GFP_KERNEL | __GFP_NOWARN | zero;
    void *memory;

    if (size == 0 || size > LARGEST_ALLOCATION || align > ARCH_KMALLOC_MINALIGN ||
        !joqAdmitAllocation(joqResources[KIND_MEMORY].kind))
        return NULL;

    /* Sizes come from files and requests, so a large one must fail rather than have a process killed for it. */
    memory = size <= LARGEST_CONTIGUOUS ? kmalloc(size, flags) : compatVmalloc(size, flags | __GFP_NORETRY);
    if (memory)
        JOQ_resourceIncrement(&joqResources[KIND_MEMORY]);
    return memory;
}

void *JOQ_memKAllocAlign(uint32_t size, uint32_t align, uint32_t flags) { return allocate(size, align, 0); }
EXPORT_SYMBOL(JOQ_memKAllocAlign);

void *JOQ_memKCallocAlign(uint32_t size, uint32_t align, uint32_t flags) { return allocate(size, align, __GFP_ZERO); }
EXPORT_SYMBOL(JOQ_memKCallocAlign);

void JOQ_memKFree(void *memory)
{
    if (!memory)
        return;
    kvfree(memory);
    JOQ_resourceDecrement(&joqResources[KIND_MEMORY]);
}
EXPORT_SYMBOL(JOQ_memKFree);

/* The kernel's own test may let a kernel thread pass any address, and warns of a length above INT_MAX. */
static bool isUserRange(uintptr_t address, unsigned long length)
{
    return length <= INT_MAX && length <= TASK_SIZE && address <= TASK_SIZE - length;
}

unsigned long hi_copy_from_user(void *to, uintptr_t from, unsigned long length)
{
    return isUserRange(from, length) ? copy_from_user(to, (const void __user *)from, length) : length;
}
EXPORT_SYMBOL(hi_copy_from_user);

static __always_inline unsigned long copyOut(uintptr_t to, const void *from, unsigned long length)
{
    return isUserRange(to, length) ? copy_to_user((void __user *)to, from, length) : length;
}

unsigned long hi_copy_to_user(uintptr_t to, const void *from, unsigned long length)
{
    return copyOut(to, from, length);
}
EXPORT_SYMBOL(hi_copy_to_user);

int JOQ_memCopyFromUser(void *to, uintptr_t from, uint32_t length)
{
    return hi_copy_from_user(to, from, length) ? -1 : 0;
}
EXPORT_SYMBOL(JOQ_memCopyFromUser);

int JOQ_memCopyToUser(uintptr_t to, const void *from, uint32_t length) { return copyOut(to, from, length) ? -1 : 0; }
EXPORT_SYMBOL(JOQ_memCopyToUser);
