// Single transfers to a bridge chip.
#include "board/bridge/bridge_bus.h"

namespace zel::bridge {
namespace {

// Moves one command byte and one data byte between the host and the chip, over the bus that
// create() set up. The register and data calls differ in timeouts, write flags and error texts,
// and meet in read() and write(). Those two go through exchange() when spi_ is set and use I2C
// otherwise. They run on an Access, whose lock keeps a sequence of transfers together and guards
// the shared SPI frame.
constexpr u32 kFrameSize = 2;
constexpr u32 kI2cLongTimeoutMs = 10000;
constexpr u32 kI2cShortTimeoutMs = 1000;
constexpr u32 kSpiTimeoutMs = 3000;

constexpr BusErrors kDataReadErrors{"I2C2UART_read: I2C read fail", "I2C2UART_read: SPI read fail"};
constexpr BusErrors kDataWriteErrors{"I2C2UART_write: Fail to write", "I2C2UART_write: SPI fail to write"};

}  // namespace

int Bus::create(const ZEL_I2C2UartParamsCfg &cfg)
{
    // Comes first because an Access locks this mutex whatever the bus.
    if (!mutex_.create())
        return ZEL_FAIL("Create I2C2UART mutex failed !");
    if (cfg.busKind == ZEL_BRIDGE_BUS_I2C && !i2c_.create(cfg.device.i2c))
        return ZEL_FAIL("I2C2UART create i2c device failed !");
    // The frame is allocated before the device is created, so a set spi_ implies that exchange()
    // has its buffer.
    if (cfg.busKind == ZEL_BRIDGE_BUS_SPI && !(spiFrame_.allocate(kFrameSize) && spi_.create(cfg.device.spi)))
        return ZEL_FAIL("I2C2UART create spi device failed !");
    return 0;
}

std::optional<u8> Access::readRegister(u8 command, const BusErrors &errors, Site site) const
{
    return read(command, kI2cLongTimeoutMs, errors, site);
}

bool Access::writeRegister(u8 command, u8 value, const BusErrors &errors, Site site) const
{
    return write(command, value, VEM_I2C_WRITE, errors, site);
}

std::optional<u8> Access::readData(u8 command, Site site) const
{
    return read(command, kI2cShortTimeoutMs, kDataReadErrors, site);
}

// The no-ack flag reaches the I2C path alone; over SPI this differs from writeRegister() just in
// the error text.
bool Access::writeData(u8 command, u8 byte, Site site) const
{
    return write(command, byte, VEM_I2C_WRITE_NO_ACK, kDataWriteErrors, site);
}

std::optional<u8> Access::read(u8 command, u32 commandTimeoutMs, const BusErrors &errors, Site site) const
{
    // The 0 is filler: SPI must clock out a second byte to receive the chip's answer.
    if (bus_.spi_)
        return exchange(command, 0, errors, site);

    u8 value = 0;
    if (!bus_.i2c_ || bus_.i2c_.transfer(i2cWrite(bytesOf(command), commandTimeoutMs),
                                         i2cRead(mutableBytesOf(value), kI2cShortTimeoutMs)))
        return value;
    ZEL_ERROR_AT(site, "%s", errors.i2c);
    return std::nullopt;
}

bool Access::write(u8 command, u8 value, u32 i2cFlags, const BusErrors &errors, Site site) const
{
    if (bus_.spi_)
        return exchange(command, value, errors, site).has_value();

    const u8 frame[] = {command, value};
    if (!bus_.i2c_ || bus_.i2c_.transfer(i2cWrite(frame, kI2cLongTimeoutMs, i2cFlags)))
        return true;
    ZEL_ERROR_AT(site, "%s", errors.i2c);
    return false;
}

std::optional<u8> Access::exchange(u8 command, u8 value, const BusErrors &errors, Site site) const
{
    // Sends and receives in the same buffer: the answer to the command arrives with the second
    // byte and replaces frame[1]. The buffer belongs to the bus, so the caller's lock must be held
    // until the answer is copied out.
    const Buffer<> &frame = bus_.spiFrame_;
    frame[0] = command;
    frame[1] = value;
    if (bus_.spi_.transfer({.tx = frame.data(), .rx = frame.data(), .length = kFrameSize, .timeoutMs = kSpiTimeoutMs}))
        return frame[1];
    ZEL_ERROR_AT(site, "%s", errors.spi);
    return std::nullopt;
}

}  // namespace zel::bridge
