// The watchdog class, as the module walk and the backends see it.
#pragma once

#include <zel/wdt.h>

#include "lib/types.h"

namespace zel {

// Each returns 0 or -1. The class calls them between open and close, and one at a time but for getRemainTime.
struct WdtOps {
    int (*open)(const ZEL_WdtCfg &cfg);
    int (*close)();  // leaves the watchdog running
    int (*start)(const WdtStartParam &param);
    int (*stop)();
    int (*feed)();
    int (*getRemainTime)(u32 &ms);
};

[[nodiscard]] int ZEL_wdtRegister(u32 type, const WdtOps &ops);

int ZEL_wdtInit();
int ZEL_wdtExit();

int ZEL_wdtSoftwareInit();
int ZEL_wdtSoftwareExit();
int ZEL_wdtHardwareInit();
int ZEL_wdtHardwareExit();

}  // namespace zel
