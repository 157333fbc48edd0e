// The default board's video link: a TAVRO transmitter on I2C bus 0.
#include <zel/tavro.h>

#include "tests/chips/tavro.h"
#include "tests/demo/demo.h"

namespace {

const demo::Fitting kVideoLink([](rig::Board &board) {
    constexpr rig::u32 kInterrupt = 242;
    constexpr rig::u32 kNoPin = 0xffff;
    board.attach<rig::Tavro>(0, rig::Tavro::kAddress, kInterrupt);
    board.configure(zel::ModuleId::Tavro, ZEL_TavroCfg{.i2cAddr = rig::Tavro::kAddress,
                                                       .intPin = kInterrupt,
                                                       .resetPin = kNoPin,
                                                       .voutSwitchGpio = kNoPin,
                                                       .lightSenGpio = kNoPin,
                                                       .outSelPinA = kNoPin,
                                                       .adaptGpio = kNoPin,
                                                       .outSelPinB = kNoPin,
                                                       .boardStateByte = 1,
                                                       .chipType = ZEL_TAVRO_CHIP_TRANSMITTER,
                                                       .chipResetPin = 243});
});

}  // namespace
