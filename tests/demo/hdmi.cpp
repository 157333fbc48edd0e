// The default board's HDMI output: QEMU's own SiI9022, on I2C bus 8.
#include <zel/sil9022.h>

#include "tests/demo/demo.h"

namespace {

const demo::Fitting kHdmi([](rig::Board &board) {
    constexpr rig::u32 kInterrupt = 253;
    board.pin(kInterrupt).drive(true);
    board.configure(zel::ModuleId::Sil9022, ZEL_Sil9022Cfg{.i2cBus = 8, .resetPin = 252, .intPin = kInterrupt});
});

}  // namespace
