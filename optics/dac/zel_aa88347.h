// The AA88347: eight 8-bit outputs behind SPI.
#pragma once

#include "lib/spi.h"
#include "lib/sync.h"
#include "optics/dac/zel_dac.h"

namespace zel {

struct Aa88347 {
    SpiDevice spi;
    Mutex mutex;  // held for one transfer
};

[[nodiscard]] int ZEL_88347Create(const ZEL_Aa88347Cfg &cfg, Aa88347 &chip);

// The caller has checked the channel.
int DAC_setVolt(const Aa88347 &chip, const DacOutputParam &param);

}  // namespace zel
