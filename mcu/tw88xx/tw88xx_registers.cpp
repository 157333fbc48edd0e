// Register access to a TW8825 or TW8836.
#include "mcu/tw88xx/tw88xx_registers.h"

#include "lib/log.h"

namespace zel {
namespace {

constexpr u32 kWriteSettleUs = 20;
constexpr u32 kWriteAttempts = 4;

constexpr u8 kXmemAccess = 0xC2;
constexpr u8 kXmemGranted = 0x02;
constexpr u32 kXmemSettleUs = 50;
constexpr u32 kXmemAttempts = 10;

}  // namespace

int Tw88xxRegisters::MCUI2C_TW8825RegWrite(u8 reg, u8 value) const
{
    if (!send(std::array{reg, value}))
        return ZEL_FAIL("VEM_i2cTransfer addr=%#x, data=%#x.", reg, value);
    JOQ_udelay(kWriteSettleUs);
    return 0;
}

int Tw88xxRegisters::MCUI2C_TW8825RegRead(u8 reg, u8 &value) const
{
    u8 received = 0;
    if (!sendThenReceive(bytesOf(reg), mutableBytesOf(received)))
        return ZEL_FAIL("VEM_i2cTransfer failed, addr=%#x.", reg);
    value = received;
    return 0;
}

int Tw88xxRegisters::MCUI2C_TW8825RegWriteAndCheck(u8 reg, u8 value) const
{
    int result = 0;
    for (u32 attempt = 0; attempt < kWriteAttempts; ++attempt) {
        u8 readBack = 0;
        result = MCUI2C_TW8825RegWrite(reg, value);
        result |= MCUI2C_TW8825RegRead(reg, readBack);
        if (result == 0 && readBack == value)
            break;
    }
    return result;
}

int Tw88xxRegisters::writeAll(std::initializer_list<RegValue> sequence) const
{
    for (const auto [reg, value] : sequence) {
        if (MCUI2C_TW8825RegWriteAndCheck(reg, value) != 0)
            return -1;
    }
    return 0;
}

int Tw88xxRegisters::writeOn(Page page, u8 reg, u8 value) const
{
    return select(page) == 0 ? MCUI2C_TW8825RegWriteAndCheck(reg, value) : -1;
}

int Tw88xxRegisters::readAll(u8 firstReg, MutableBytes values) const
{
    for (u8 reg = firstReg; u8 & value : values) {
        if (MCUI2C_TW8825RegRead(reg++, value) != 0)
            return -1;
    }
    return 0;
}

int Tw88xxRegisters::MCUI2C_TW8836AccessXmem(bool enable) const
{
    for (u32 attempt = 0; attempt < kXmemAttempts; ++attempt) {
        const int written = MCUI2C_TW8825RegWrite(kXmemAccess, enable ? 1 : 0);
        JOQ_udelay(kXmemSettleUs);
        u8 state = 0;
        if (MCUI2C_TW8825RegRead(kXmemAccess, state) == 0 && written == 0 && ((state & kXmemGranted) != 0) == enable)
            return 0;
    }
    return -1;
}

}  // namespace zel
