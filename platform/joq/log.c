/* The log. */
#include <linux/moduleparam.h>
#include <linux/printk.h>

#include "internal.h"

#define LAST_INFO_LEVEL 2

#ifdef CONFIG_FAULT_INJECTION
static bool gTraceNotices;
module_param_named(trace_notices, gTraceNotices, bool, 0644);
MODULE_PARM_DESC(trace_notices, "Logs each error and warning once more, with its callers");
#endif

void JOQ_logWrite(uint32_t logClass, uint32_t level, const char *format, ...)
{
    va_list arguments;
    struct va_format text = {.fmt = format, .va = &arguments};

    va_start(arguments, format);
    if (logClass == JOQ_LOG_ERROR)
        printk(KERN_ERR "%pV", &text);
    else if (logClass == JOQ_LOG_WARNING)
        printk(KERN_WARNING "%pV", &text);
    else if (logClass == JOQ_LOG_RAW)
        printk(KERN_CONT "%pV", &text);
    else if (level <= LAST_INFO_LEVEL)
        printk(KERN_INFO "%pV", &text);
    else
        printk(KERN_DEBUG "%pV", &text);
    va_end(arguments);
#ifdef CONFIG_FAULT_INJECTION
    if ((logClass == JOQ_LOG_ERROR || logClass == JOQ_LOG_WARNING) && READ_ONCE(gTraceNotices)) {
        va_start(arguments, format);
        compatTraceText("joq: a notice", &text);
        va_end(arguments);
    }
#endif
}
EXPORT_SYMBOL(JOQ_logWrite);
