// The compass class, as the module walk and the chip drivers see it.
#pragma once

#include <zel/compass.h>

#include "lib/types.h"

namespace zel {

// Each returns 0 or -1. Port ids are below ZEL_COMPASS_MAX_PORTS. The class calls them one at a time, and the last two
// only for a port that is open.
struct CompassOps {
    int (*open)(const ZEL_CompassCfg &cfg);
    int (*close)(u32 portId);
    int (*readData)(CompassData &data);
};

[[nodiscard]] int ZEL_compassRegister(u32 compassId, const CompassOps &ops);

int ZEL_compassInit();
int ZEL_compassExit();

int ZEL_AK09915CInit();
int ZEL_AK09915CExit();
int ZEL_ist8308Init();
int ZEL_ist8308Exit();

}  // namespace zel
