// The default board's Ethernet switch, with a gigabit SFP module on I2C bus 5 and a link.
#include <zel/switch.h>

#include "tests/chips/ethernet_switch.h"
#include "tests/demo/demo.h"

namespace {

constexpr ZEL_SwitchCfg kCfg{
    .speedGpio = 164, .resetGpio = 165, .smiAddress = 0x10, .sfpAbsentGpio = 166, .sfpBus = 5, .sfpAddress = 0x50};

const demo::Fitting kSwitch([](rig::Board &board) {
    using rig::MdioDevice;
    auto &chip = board.attach<rig::Switch6240>(MdioDevice::kBus, MdioDevice::kFirstAddress + kCfg.smiAddress,
                                               kCfg.resetGpio, kCfg.speedGpio);
    chip.portRegister(5, 0) = 0x0009;  // 1000BASE-X
    chip.portRegister(6, 0) = 0x0007;  // RGMII
    chip.partnerMbps = 1000;
    board.attach<rig::Sfp>(kCfg.sfpBus, kCfg.sfpAddress, kCfg.sfpAbsentGpio).plug(13);
    board.attach<rig::I2cRegisterModel>(kCfg.sfpBus, kCfg.sfpAddress + 1);
    board.provide("ethernet");
    board.provide("ethernet_lock");
    board.configure(zel::ModuleId::Switch, kCfg);
});

}  // namespace
