// The radiometry class, as the module walk and the chip drivers see it.
#pragma once

#include <zel/radiometry.h>

#include "lib/types.h"

namespace zel {

// Each returns 0 or -1, and a chip leaves out the requests that it cannot serve. The class calls them one at a time,
// but also while the chip is not open: a request then fails and a close does nothing.
struct RadioMetryModuleOps {
    int (*open)(const ZEL_RadioCfg &cfg);
    int (*close)();
    int (*readRaw)(const RadioMetryRawParam &request);
    int (*writeRaw)(const RadioMetryRawParam &request);
    int (*readFrameData)(const RadioMetryFrameParam &request);
    int (*readEepromData)(const RadioMetryRawParam &request);
};

[[nodiscard]] int ZEL_radioMetryModuleRegister(u32 moduleType, const RadioMetryModuleOps &ops);

int ZEL_radioMetryModuleInit();
int ZEL_radioMetryModuleExit();

int ZEL_HTPAInit();
int ZEL_HTPAExit();
int ZEL_MLX9064XInit();
int ZEL_MLX9064XExit();

}  // namespace zel
