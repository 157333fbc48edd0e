// Register access for the clock chips on I2C. Each failed transfer is logged and reported as a fault.
#pragma once

#include "lib/i2c.h"
#include "lib/log.h"

namespace zel {

// Both return false.
[[gnu::cold]] bool rtcReadFailed(const Site &site);
[[gnu::cold]] bool rtcWriteFailed(const Site &site);

// The register's address and the read as two transfers, each of which can be the one that failed.
[[nodiscard]] inline bool rtcReadInTwoTransfers(const I2cRegisters &regs, u8 reg, MutableBytes values,
                                                const Site &site = {})
{
    if (!regs.transfer(i2cWrite(bytesOf(reg), kI2cAddressTimeoutMs)))
        return rtcWriteFailed(site);
    return regs.receive(values) || rtcReadFailed(site);
}

[[nodiscard]] inline bool rtcReadInOneTransfer(const I2cRegisters &regs, u8 reg, MutableBytes values, Site site = {})
{
    return regs.read(reg, values) || rtcReadFailed(site);
}

[[nodiscard]] inline bool rtcWrite(const I2cRegisters &regs, u8 reg, Bytes values, Site site = {})
{
    return regs.write(reg, values) || rtcWriteFailed(site);
}

}  // namespace zel
