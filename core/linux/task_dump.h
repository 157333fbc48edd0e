/* Writing the state of every task to the kernel log. */
#ifndef ZEL_LINUX_TASK_DUMP_H
#define ZEL_LINUX_TASK_DUMP_H

#include <platform_types.h>

#define WDT_DUMP_TEXT_SIZE 640u

C_DECLS_BEGIN

/* Runs the kernel's own dump. False when that cannot be found. */
bool WDT_showKernelState(void);
/* Prints each thread's name and return addresses. The caller lends the buffer, since memory may be what ran out. */
void WDT_showTaskStack(char text[WDT_DUMP_TEXT_SIZE]);

C_DECLS_END

#endif
