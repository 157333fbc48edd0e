// The default board's serial ports: an SC16IS752 on I2C bus 4, and a PTZ port whose mode one of its pins chooses.
#include <zel/com.h>
#include <zel/uart_bridge.h>

#include "tests/chips/uart_bridges.h"
#include "tests/demo/demo.h"

namespace {

const demo::Fitting kSerial([](rig::Board &board) {
    constexpr rig::u32 kBus = 4;
    constexpr rig::u32 kAddress = 0x48;
    constexpr rig::u32 kInterruptPin = 124;
    constexpr I2C2UartTermios kLine{.baudRate = 9600, .dataBits = 8, .stopBits = 1};
    board.attach<rig::OnI2c<rig::Sc16is752>>(kBus, kAddress, kInterruptPin);
    board.configure(zel::ModuleId::I2c2Uart,
                    ZEL_I2C2UartParamsCfg{.channels = {{.termios = kLine}, {.deviceNumber = 1, .termios = kLine}},
                                          .device = {.i2c = {kBus, VEM_I2C_MODE_DEFAULT, kAddress}},
                                          .irqGpio = kInterruptPin,
                                          .irqRequest = {.direction = 1},
                                          .expanderDirection = 0xff});

    const ZEL_ComPort ptz{.lines = {{125, 1}, {126, 1}},
                          .rs485Gpio = 127,
                          .function = ZEL_COM_FUNCTION_PTZ,
                          .portId = 4,
                          .changeGpio = 0,
                          .changeOnExpander = 1};
    board.configure(zel::ModuleId::ComPort, ZEL_ComPortCfg{.ports = {ptz, {.portId = ZEL_COM_PORT_END}}});
});

}  // namespace
