/* The growing text behind proc files and their message logs. */
#include <linux/log2.h>
#include <linux/slab.h>

#include "internal.h"

/* Formats text into one heap buffer that grows as needed. Both print functions go through
   joqTextAppend, which reserves room and formats until the result fits. Running out of memory
   keeps the earlier text and marks it incomplete until joqTextClear. A zeroed JOQ_KProcSeq is a
   valid empty text. */
#define SMALLEST_CAPACITY 1024

bool joqTextReserve(JOQ_KProcSeq *seq, size_t capacity)
{
    char *text;

    if (capacity <= seq->capacity)
        return true;
    /* A request for 10 bytes gets 1024, and one for 1500 gets 2048. */
    capacity = roundup_pow_of_two(max_t(size_t, capacity, SMALLEST_CAPACITY));
    text = krealloc(seq->text, capacity, GFP_KERNEL | __GFP_NOWARN);
    if (!text) {
        seq->incomplete = true;
        return false;
    }
    seq->text = text;
    seq->capacity = capacity;
    return true;
}

void joqTextAppend(JOQ_KProcSeq *seq, const char *format, va_list arguments)
{
    size_t needed = 0;

    /* An argument can change between two passes, so only a pass that fitted counts. */
    while (joqTextReserve(seq, seq->length + needed + 1)) {
        const size_t room = seq->capacity - seq->length;
        va_list copy;

        va_copy(copy, arguments);
        needed = vsnprintf(seq->text + seq->length, room, format, copy);
        va_end(copy);
        /* The count excludes the terminator, so 1024 characters do not fit a room of 1024 and the
           next round reserves 1025. */
        if (needed < room) {
            seq->length += needed;
            return;
        }
    }
}

void joqTextClear(JOQ_KProcSeq *seq)
{
    kfree(seq->text);
    *seq = (JOQ_KProcSeq){0};
}

void JOQ_kProcSeqPrint(JOQ_KProcSeq *seq, const char *format, ...)
{
    va_list arguments;

    va_start(arguments, format);
    joqTextAppend(seq, format, arguments);
    va_end(arguments);
}
EXPORT_SYMBOL(JOQ_kProcSeqPrint);

void JOQ_kProcSeqPrintV(JOQ_KProcSeq *seq, const char *format, va_list arguments)
{
    joqTextAppend(seq, format, arguments);
}
EXPORT_SYMBOL(JOQ_kProcSeqPrintV);
