// The DAC class, as the module walk and the users of its outputs see it.
#pragma once

#include <zel/dac.h>

#include "lib/types.h"

namespace zel {

constexpr u32 kDacFullScale = 255;

struct DacOutputParam {
    u32 channel;  // 1 to ZEL_DAC_CHANNELS
    u32 value;    // only its low 8 bits are sent
};

// 0, or -1 with the reason logged. It sleeps. Before the class has started and after it has stopped, it refuses.
int ZEL_dacOutput(u32 chip, const DacOutputParam &param);

int ZEL_dacInit();
int ZEL_dacDeinit();

}  // namespace zel
