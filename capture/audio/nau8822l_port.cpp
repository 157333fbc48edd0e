// The NAU8822L's control port, where the register's number shares a byte with the top bit of the value.
#include "capture/audio/nau8822l.h"
#include "lib/byte_order.h"

namespace zel::nau8822l {
namespace {

constexpr u32 kTimeoutMs = 1000;
constexpr u16 kValueMask = 0x1FF;
constexpr u32 kRegShift = 9;

}  // namespace

std::optional<u16> Port::read(u8 reg) const
{
    const u8 request = byteOf(reg << kRegShift, 1);
    std::array<u8, 2> answer{};
    if (transfer(i2cWrite(bytesOf(request), kTimeoutMs), i2cRead(answer, kTimeoutMs)))
        return loadBe16(answer) & kValueMask;
    ZEL_ERROR("Failed to read reg 0x%x.", reg);
    return std::nullopt;
}

bool Port::write(u8 reg, u16 value) const
{
    std::array<u8, 2> message{};
    storeBe(message, reg << kRegShift | (value & kValueMask));
    const bool written = transfer(i2cWrite(message, kTimeoutMs));
    if (!written)
        ZEL_ERROR("Failed to write reg 0x%x", reg);
    return written;
}

bool Port::update(u8 reg, u16 mask, u16 bits) const
{
    const std::optional<u16> value = read(reg);
    return value && write(reg, bits | (*value & ~mask));
}

bool Port::writeAll(std::initializer_list<Setting> settings) const
{
    return std::ranges::all_of(settings, [this](Setting setting) { return write(setting.reg, setting.value); });
}

}  // namespace zel::nau8822l
