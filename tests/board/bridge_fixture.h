// A board with a UART bridge, and what tests of its users share.
#pragma once

#include <zel/uart_bridge.h>

#include "tests/chips/uart_bridges.h"

namespace rig {

// Tests adjust cfg first, then fit a chip, which hands cfg to the board, and load the board last.
class BridgeBoard : public BoardTest {
protected:
    static constexpr u32 kInterruptPin = 124;
    static constexpr u16 kNone = 0xffff;

    template <typename Chip = Sc16is752>
    OnI2c<Chip> &fitOnI2c()
    {
        // Bus 4 and address 0x48 have to match the attach below, or the driver would talk to an
        // address where no chip sits.
        cfg.device.i2c = {4, 1, 0x48};
        configure<Chip>(0);
        return board.attach<OnI2c<Chip>>(4, 0x48, kInterruptPin);
    }

    template <typename Chip>
    OnSpi<Chip> &fitOnSpi()
    {
        cfg.device.spi = {1, 2, 8, 1'000'000};
        configure<Chip>(1);
        return board.attach<OnSpi<Chip>>(1, 2, kInterruptPin);
    }

    template <typename Chip>
    void configure(u32 busKind)
    {
        cfg.busKind = busKind;
        // The chip number is 1 for the Wk2168 and 0 for the Sc16is752; the bus kind is 0 for I2C
        // and 1 for SPI.
        cfg.chip = std::is_same_v<Chip, Wk2168>;
        board.configure(zel::ModuleId::I2c2Uart, cfg);
    }

    ZEL_I2C2UartParamsCfg cfg{.channels = {{.deviceNumber = 3, .termios = {9600, 8, 0, 1}},
                                           {.deviceNumber = 4, .termios = {115200, 8, 0, 1}}},
                              .irqGpio = kInterruptPin,
                              .irqRequest = {1},
                              .expanderDirection = 0xff};
};

}  // namespace rig
