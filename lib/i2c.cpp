// Register access over I2C.
#include "lib/i2c.h"

#include <algorithm>

#include "lib/byte_order.h"

namespace zel {

bool I2cRegisters::read(u8 reg, MutableBytes values) const
{
    if (style_ == I2cReadStyle::RepeatedStart)
        return sendThenReceive(bytesOf(reg), values);
    // Two transactions, so the bus sees a stop after the address. When the address write fails,
    // nothing is read.
    return transfer(i2cWrite(bytesOf(reg), kI2cAddressTimeoutMs)) && receive(values);
}

std::optional<u8> I2cRegisters::read8(u8 reg) const
{
    u8 value = 0;
    return read(reg, mutableBytesOf(value)) ? std::optional(value) : std::nullopt;
}

std::optional<u16> I2cRegisters::readBe16(u8 reg) const
{
    std::array<u8, 2> bytes{};
    // The byte from the lower address is the high one: 0x12 then 0x34 gives 0x1234 here and 0x3412
    // in readLe16().
    return read(reg, bytes) ? std::optional(loadBe16(bytes)) : std::nullopt;
}

std::optional<u16> I2cRegisters::readLe16(u8 reg) const
{
    std::array<u8, 2> bytes{};
    return read(reg, bytes) ? std::optional(loadLe16(bytes)) : std::nullopt;
}

bool I2cRegisters::write(u8 reg, Bytes values) const
{
    // Longer input is refused before anything is sent, not split up. The limit also keeps the copy
    // below inside the array, whose first byte is the register. Without values, the register
    // address goes out alone.
    if (values.size() > kMaxWrite)
        return false;
    std::array<u8, 1 + kMaxWrite> message;
    message[0] = reg;
    std::copy(values.begin(), values.end(), message.begin() + 1);
    return send(std::span(message).first(1 + values.size()));
}

bool I2cRegisters::write8(u8 reg, u8 value) const { return send(std::array{reg, value}); }

bool I2cRegisters::writeBe16(u8 reg, u16 value) const
{
    return send(std::array{reg, byteOf(value, 1), byteOf(value, 0)});
}

bool I2cRegisters::update8(u8 reg, u8 mask, u8 bits) const
{
    const std::optional<u8> value = read8(reg);
    // With 0xA5 in the register, mask 0x0F and bits 0x3C, this writes 0xAC: bits outside the mask
    // are ignored. Nothing is written after a failed read. The two transfers are separate, so
    // callers must keep other writers of the register away in between.
    return value && write8(reg, (*value & ~mask) | (bits & mask));
}

bool I2cRegisters::writeAll(std::span<const RegValue> sequence) const
{
    return std::all_of(sequence.begin(), sequence.end(),
                       [this](RegValue step) { return write8(step.reg, step.value); });
}

}  // namespace zel
