// The light-sensor class, as the module walk and the sensor drivers see it.
#pragma once

#include <zel/ldr.h>

#include "lib/driver_state.h"

namespace zel {

// Each returns 0 or -1. The reads may run at the same time. Releasing the state deletes the sensor.
struct LdrOps {
    int (*OpCreate)(const ZEL_LdrCfg &cfg, DriverState &sensor);
    int (*getState)(const DriverState &sensor, LdrParam &param);
    int (*getValue)(const DriverState &sensor, LdrParam &param);
};

[[nodiscard]] int ZEL_ldrRegister(u32 ldrDrvType, const LdrOps &ops);

int ZEL_ldrInit();
int ZEL_ldrDeinit();

int ZEL_adcLdrInit();
int ZEL_adcLdrExit();

}  // namespace zel
