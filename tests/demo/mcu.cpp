// The default board's microcontrollers: a generic one on I2C bus 2, and another on ttyS1 behind an RS-485 transceiver.
// On SPI bus 1, an access-control microcontroller and an RFID module.
#include <zel/mcu.h>

#include "tests/chips/access_mcu.h"
#include "tests/chips/generic_mcu.h"
#include "tests/chips/rfid_module.h"
#include "tests/demo/demo.h"

namespace {

McuInterfaceCfg fitI2cMcu(rig::Board &board)
{
    constexpr rig::u32 kBus = 2;
    board.attach<rig::I2cMcu>(kBus, rig::I2cMcu::kAddress);
    return {.type = 1,
            .interface = ZEL_MCU_INTERFACE_I2C,
            .i2c = {{kBus, VEM_I2C_MODE_DEFAULT, rig::I2cMcu::kAddress}, VEM_GPIO_NONE, ZEL_MCU_I2C_GENERIC}};
}

McuInterfaceCfg fitSerialMcu(rig::Board &board)
{
    board.attach<rig::SerialMcu>("/dev/ttyS1");
    return {.type = 2,
            .interface = ZEL_MCU_INTERFACE_UART,
            .uart = {.line = {1, 115200, 1, ZEL_PARITY_NONE, 8},
                     .muxPinA = 13,
                     .muxPinB = 14,
                     .transceiverMode = ZEL_MCU_TRANSCEIVER_RS485,
                     .transceiverPin = 15}};
}

template <class Chip>
McuInterfaceCfg fitSpiMcu(rig::Board &board, rig::u32 type, rig::u32 interface, rig::u32 chipSelect, rig::u16 readyPin)
{
    constexpr rig::u32 kBus = 1;
    board.attach<Chip>(kBus, chipSelect, readyPin);
    return {.type = type,
            .interface = interface,
            .spi = {.busId = kBus, .cs = chipSelect, .bitLen = 8, .freq = 1000000, .dataReadyGpio = readyPin},
            .powerGpio = VEM_GPIO_NONE};
}

const demo::Fitting kMicrocontrollers([](rig::Board &board) {
    std::vector<McuInterfaceCfg> descriptors;
    descriptors.push_back(fitI2cMcu(board));
    descriptors.push_back(fitSerialMcu(board));
    descriptors.push_back(fitSpiMcu<rig::SpiAccessMcu>(board, 8, ZEL_MCU_INTERFACE_SPI, 0, 100));
    descriptors.push_back(fitSpiMcu<rig::RfidModule>(board, 9, ZEL_MCU_INTERFACE_RFID, 1, 101));
    descriptors.push_back({.type = ZEL_MCU_TYPE_END});
    board.configure(zel::ModuleId::Mcu, descriptors);
});

}  // namespace
