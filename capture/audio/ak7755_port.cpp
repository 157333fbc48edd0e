// The AK7755's control port.
#include "capture/audio/ak7755.h"

namespace zel::ak7755 {
namespace {

constexpr u8 kWriteFlag = 0x80;
constexpr u32 kWriteTimeoutMs = 5000;

}  // namespace

bool Port::query(u8 command, MutableBytes answer, u32 timeoutMs) const
{
    return transfer(i2cWrite(bytesOf(command), kI2cDataTimeoutMs, VEM_I2C_WRITE_BEFORE_READ),
                    i2cRead(answer, timeoutMs));
}

std::optional<u8> Port::read(u8 reg) const
{
    u8 value = 0;
    return query(reg, mutableBytesOf(value)) ? std::optional(value) : std::nullopt;
}

bool Port::write(u8 reg, u8 value) const
{
    const u8 message[] = {static_cast<u8>(reg | kWriteFlag), value};
    return transfer(i2cWrite(message, kWriteTimeoutMs));
}

bool Port::update(u8 reg, u8 mask, u8 bits) const
{
    const std::optional<u8> old = read(reg);
    return old && write(reg, (*old & ~mask) | bits);
}

}  // namespace zel::ak7755
