// The way to a bridge chip. Both chips take a command byte and then one byte of data, over I2C and SPI alike.
#pragma once

#include <zel/uart_bridge.h>

#include "lib/i2c.h"
#include "lib/log.h"
#include "lib/memory.h"
#include "lib/spi.h"
#include "lib/sync.h"

namespace zel::bridge {

// How a chip driver words a failed transfer.
struct BusErrors {
    const char *i2c;
    const char *spi;
};

class Bus {
public:
    [[nodiscard]] int create(const ZEL_I2C2UartParamsCfg &cfg);

private:
    friend class Access;

    Mutex mutex_;
    I2cDevice i2c_;
    SpiDevice spi_;
    Buffer<> spiFrame_;
};

// Has the chip to itself while it lives, as the divisor latch, the register pages and the expander's bits need.
// Its lock is the last one taken.
class Access {
public:
    explicit Access(const Bus &bus) : bus_(bus), lock_(bus.mutex_) {}

    [[nodiscard]] std::optional<u8> readRegister(u8 command, const BusErrors &errors, Site site = {}) const;
    [[nodiscard]] bool writeRegister(u8 command, u8 value, const BusErrors &errors, Site site = {}) const;
    [[nodiscard]] std::optional<u8> readData(u8 command, Site site = {}) const;
    [[nodiscard]] bool writeData(u8 command, u8 byte, Site site = {}) const;

private:
    std::optional<u8> read(u8 command, u32 commandTimeoutMs, const BusErrors &errors, Site site) const;
    bool write(u8 command, u8 value, u32 i2cFlags, const BusErrors &errors, Site site) const;
    std::optional<u8> exchange(u8 command, u8 value, const BusErrors &errors, Site site) const;

    const Bus &bus_;
    Lock<Mutex> lock_;
};

}  // namespace zel::bridge
