// The smart IR class, as the module walk and the lamp drivers see it.
#pragma once

#include <zel/smart_ir.h>

#include "lib/driver_state.h"

namespace zel {

// Each returns 0 or -1. The class releases the lamp's state after close(), and after an open() that failed. An open
// leaves the lamp dark; without mayLight, while the shutdown input is active, it must not light it even for a moment.
struct SmartIrOps {
    int (*set)(const DriverState &lamp, const SmartIrParam &request);
    int (*open)(const ZEL_SmartIrCfg &cfg, DriverState &lamp, bool mayLight);
    int (*close)(const DriverState &lamp);
};

constexpr u32 kSmartIrDefaultHertz = 10000;

[[nodiscard]] int ZEL_smartIrRegister(u32 type, const SmartIrOps &ops);

int ZEL_smartIrInit();
int ZEL_smartIrDeinit();

int ZEL_socSmartIrInit();
int ZEL_socSmartExit();
int ZEL_dacSmartIrInit();
int ZEL_dacSmartExit();

}  // namespace zel
