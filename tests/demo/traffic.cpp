// The default board's FPGA on SPI bus 3, its coil triggers, flash lamps and snapshot input, and a video coprocessor.
#include <zel/coil.h>
#include <zel/lamp.h>
#include <zel/svac.h>

#include "tests/chips/fpga.h"
#include "tests/demo/demo.h"

namespace {

using zel::ModuleId;

constexpr rig::u32 kNone = VEM_GPIO_NONE;

const demo::Fitting kFpga([](rig::Board &board) {
    using Port = rig::FpgaConfigPort;
    board.attach<rig::FpgaRegisters>(3, 0);
    board.attach<Port>(3, 1, 4096);
    const FpgaSsCfg loader{kNone, Port::kStatus, Port::kProgram, Port::kDone, 1, 0, {3, 1, 8, 10000000}};
    board.configure(ModuleId::Fpga, ZEL_FpgaCfg{.updateMode = ZEL_FPGA_SLAVE_SERIAL,
                                                .loader = {.slaveSerial = loader},
                                                .regAccess = ZEL_FPGA_ACCESS_SPI,
                                                .access = {.spi = {3, 0, 8, 10000000, 0, kNone}}});
});

const demo::Fitting kTriggers([](rig::Board &board) {
    rig::writeFile(ZEL_FROCK_NAME, "");
    board.configure(ModuleId::Coil, ZEL_CoilCfg{.pins = {212, 213, kNone}, .debounceMs = 20});
    board.configure(ModuleId::SdkIo, ZEL_SdkIoCfg{.inputs = {214, kNone}, .outputs = {215, kNone}});
    board.configure(ModuleId::Lamp, ZEL_LampCfg{.flash = {.pins = {224, 225, kNone}}});
    board.configure(ModuleId::Snap, ZEL_SnapIoCfg{.pinCount = 2,
                                                  .pins = {{.pin = 220, .interrupt = 1}, {221, ZEL_SNAP_PIN_OUTPUT}},
                                                  .fpgaIrqPin = kNone,
                                                  .syncPin = kNone});
});

const demo::Fitting kCoprocessor([](rig::Board &board) {
    board.configure(ModuleId::Svac, ZEL_SvacCfg{.power = {228, 0, 100}, .reset = {229, 0, 10}, .wdgTimeout = {kNone}});
});

}  // namespace
