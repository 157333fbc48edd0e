/* Handlers for a test to put into the misc device's callback table, in place of any module's. */
#include <linux/string.h>

#include "tests/rig/kernel/rig.h"

u8 slot_seen[1024];

static u32 record_argument, record_size;
static bool writes;

/* Which argument of slot_handler() points to a record (1 or 2, 0 for none), and what is to be done with it. */
int slot_prepare(u32 argument, u32 size, u32 overwrite)
{
    record_argument = argument;
    record_size = size;
    writes = overwrite;
    return 0;
}
EXPORT_SYMBOL_GPL(slot_prepare);

int slot_handler(uintptr_t first, uintptr_t second)
{
    void *record = (void *)(record_argument == 1 ? first : second);

    if (record_argument)
        memcpy(slot_seen, record, record_size);
    if (record_argument && writes)
        memset(record, 0xA5, record_size);
    return RIG_RECORD(first, second);
}
EXPORT_SYMBOL_GPL(slot_handler);

int slot_trivial(void) { return 0; }
EXPORT_SYMBOL_GPL(slot_trivial);

MODULE_LICENSE("GPL");
