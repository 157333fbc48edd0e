/* The SoC's watchdog. */
#include "internal.h"

int VEM_watchdogSetTimeout(uint32_t ms) { return VEM_SOC_CALL(watchdogSetTimeout, ms); }
EXPORT_SYMBOL(VEM_watchdogSetTimeout);

int VEM_watchdogEnable(void) { return VEM_SOC_CALL(watchdogEnable, true); }
EXPORT_SYMBOL(VEM_watchdogEnable);

int VEM_watchdogFeed(void) { return VEM_SOC_CALL(watchdogFeed); }
EXPORT_SYMBOL(VEM_watchdogFeed);

int VEM_watchdogDisable(void) { return VEM_SOC_CALL(watchdogEnable, false); }
EXPORT_SYMBOL(VEM_watchdogDisable);

int VEM_watchdogGetRemainingTime(uint32_t *ms) { return ms ? VEM_SOC_CALL(watchdogRemaining, ms) : -EINVAL; }
EXPORT_SYMBOL(VEM_watchdogGetRemainingTime);
