// The default board's microcontrollers: a generic one on I2C bus 2, and another on ttyS1 behind an RS-485 transceiver.
// On SPI bus 1, an access-control microcontroller and an RFID module. Also on I2C bus 2, a TW8836 and an alarm
// extension.
#include <zel/mcu.h>

#include "tests/chips/access_mcu.h"
#include "tests/chips/alarm_extension.h"
#include "tests/chips/generic_mcu.h"
#include "tests/chips/rfid_module.h"
#include "tests/chips/tw8836.h"
#include "tests/demo/demo.h"

namespace {

template <class Chip>
McuInterfaceCfg fitI2cMcu(rig::Board &board, rig::u32 type, rig::u32 subtype, rig::u32 address, auto... interruptPin)
{
    constexpr rig::u32 kBus = 2;
    board.attach<Chip>(kBus, address, interruptPin...);
    McuI2cCfg i2c{{kBus, VEM_I2C_MODE_DEFAULT, address}, VEM_GPIO_NONE, subtype};
    ((i2c.interruptGpio = interruptPin), ...);
    return {.type = type, .interface = ZEL_MCU_INTERFACE_I2C, .i2c = i2c};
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
    descriptors.push_back(fitI2cMcu<rig::I2cMcu>(board, 1, ZEL_MCU_I2C_GENERIC, rig::I2cMcu::kAddress));
    descriptors.push_back(fitSerialMcu(board));
    descriptors.push_back(fitSpiMcu<rig::SpiAccessMcu>(board, 8, ZEL_MCU_INTERFACE_SPI, 0, 100));
    descriptors.push_back(fitSpiMcu<rig::RfidModule>(board, 9, ZEL_MCU_INTERFACE_RFID, 1, 101));
    descriptors.push_back(fitI2cMcu<rig::Tw8836>(board, 3, ZEL_MCU_I2C_TW8836, rig::Tw8836::kAddress, 112U));
    descriptors.push_back(fitI2cMcu<rig::AlarmExtensionMcu>(board, 5, ZEL_MCU_I2C_ALARM_EXTENSION, 0x30));
    descriptors.push_back({.type = ZEL_MCU_TYPE_END});
    board.configure(zel::ModuleId::Mcu, descriptors);
});

}  // namespace
