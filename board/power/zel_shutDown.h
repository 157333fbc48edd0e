// The shutdown class, as the module walk and its backends see it.
#pragma once

#include <zel/power.h>

#include "lib/types.h"

namespace zel {

// Any may be null. The class calls shutdown() under its mutex, between open() and close().
struct ShutDownOps {
    int (*shutdown)();
    int (*open)(const ZEL_ShutDownBackendCfg &cfg);
    int (*close)();
};

int ZEL_shutDownRegister(u32 type, const ShutDownOps *ops);

int ZEL_shutDownInit();
int ZEL_shutDownExit();

int ZEL_shutDownByGpioInit();
int ZEL_shutDownByGpioExit();

}  // namespace zel
