// The default board's flash: an S25FL127S on SPI bus 2, chip select 0, with pins 156 to 161.
#include <zel/flash.h>

#include "tests/chips/spi_nor.h"
#include "tests/demo/demo.h"

namespace {

const demo::Fitting kFlash([](rig::Board &board) {
    constexpr rig::u32 kBus = 2;
    board.attach<rig::SpiNor>(kBus, 0);
    board.configure(zel::ModuleId::Flash,
                    ZEL_FlashCfg{
                        .device = {.busId = kBus, .bitLen = 8, .freq = 12000000, .csPinCfg = {159}},
                        .fpgaControlGpio = 160,
                        .fpgaProgramGpio = 161,
                        .ownsBus = 1,
                        .bus = {.busId = kBus, .pins = {{156}, {157}, {158}}},
                    });
});

}  // namespace
