// The SiI9022's TPI registers, and the internal ones behind them.
#include "capture/hdmi/sil9022.h"

namespace zel::sil9022 {
namespace {

constexpr u8 kRegInternalPage = 0xBC;
constexpr u8 kRegInternalOffset = 0xBD;
constexpr u8 kRegInternalData = 0xBE;
constexpr u8 kInternalPage = 1;

bool selectInternal(u8 offset)
{
    return SIL_regWriteByte(kRegInternalPage, kInternalPage) && SIL_regWriteByte(kRegInternalOffset, offset);
}

}  // namespace

bool checked(bool transferred, Site site)
{
    if (!transferred)
        ZEL_ERROR_AT(site, "i2c transfer failed!");
    return transferred;
}

bool SIL_regWrite(u8 reg, Bytes values) { return checked(gSilObj->tpi.write(reg, values)); }

bool SIL_regWriteByte(u8 reg, u8 value)
{
    const bool written = SIL_regWrite(reg, bytesOf(value));
    if (!written)
        ZEL_ERROR("write 0x%x 0x%x failed!", reg, value);
    return written;
}

void SIL_regWriteNoAck(u8 reg, u8 value)
{
    const u8 message[] = {reg, value};
    checked(gSilObj->tpi.transfer(i2cWrite(message, kI2cDataTimeoutMs, VEM_I2C_WRITE_NO_ACK)));
}

std::optional<u8> SIL_regReadByte(u8 reg)
{
    u8 value = 0;
    if (checked(gSilObj->tpi.read(reg, mutableBytesOf(value))))
        return value;
    ZEL_ERROR("read 0x%x 0x%x failed!", reg, value);
    return std::nullopt;
}

void SIL_readModifyTpi(u8 reg, u8 mask, u8 value)
{
    if (const std::optional<u8> old = SIL_regReadByte(reg))
        SIL_regWriteByte(reg, (*old & ~mask) | (value & mask));
}

std::optional<u8> readInternal(u8 offset)
{
    return selectInternal(offset) ? SIL_regReadByte(kRegInternalData) : std::nullopt;
}

void setInternalBits(u8 offset, u8 bits)
{
    if (selectInternal(offset))
        setBits(kRegInternalData, bits);
}

}  // namespace zel::sil9022
