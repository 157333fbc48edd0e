/* Stands in for the log module, which keeps the crash flag and saves the log before a reboot. */
#include "tests/rig/kernel/rig.h"

/* The flag is the result. */
int LOG_getCrashFlag(void) { return RIG_RECORD(); }
EXPORT_SYMBOL_GPL(LOG_getCrashFlag);

int LOG_setCrashFlag(u32 flag) { return RIG_RECORD(flag); }
EXPORT_SYMBOL_GPL(LOG_setCrashFlag);

int LOG_drvFlushRam(void) { return RIG_RECORD(); }
EXPORT_SYMBOL_GPL(LOG_drvFlushRam);

MODULE_LICENSE("GPL");
