// The default board's DAC: chip 0 is an AA88347 on SPI bus 0.
#include <zel/dac.h>

#include "tests/chips/aa88347.h"
#include "tests/demo/demo.h"

namespace {

const demo::Fitting kDac([](rig::Board &board) {
    board.attach<rig::Aa88347>(0, 0);
    const ZEL_DacChipCfg chip{.type = ZEL_DAC_AA88347, .aa88347 = {.bitLen = 16, .freq = 1'000'000}};
    board.configure(zel::ModuleId::Dac, ZEL_DacCfg{.chips = {chip}, .chipCount = 1});
});

}  // namespace
