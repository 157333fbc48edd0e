// The audio codec selection, as the module walk and the codec drivers see it.
#pragma once

#include <zel/audio.h>

#include "lib/types.h"

namespace zel {

// The exit is called only after an init that returned 0.
struct SpfCodecOps {
    int (*init)(u32 flags);
    int (*exit)();
};

int ZEL_spfInit();
int ZEL_spfExit();

// For a codec driver, from its init to its exit.
[[nodiscard]] int ZEL_spfGetCodecConfig(u32 index, SpfCodecCfg &config);

int ZEL_ak7755Init(u32 flags);
int ZEL_ak7755Exit();
int ZEL_nau8822lInit(u32 flags);
int ZEL_nau8822lExit();

}  // namespace zel
