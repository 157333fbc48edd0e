// Register access for the clock chips on I2C. Each failed transfer is logged and reported as a fault.
#pragma once

#include "lib/i2c.h"
#include "lib/log.h"

namespace zel {

// The register's address and the read as two transfers, each of which can be the one that failed.
[[nodiscard]] bool rtcReadInTwoTransfers(const I2cRegisters &regs, u8 reg, MutableBytes values, Site site = {});
[[nodiscard]] bool rtcReadInOneTransfer(const I2cRegisters &regs, u8 reg, MutableBytes values, Site site = {});
[[nodiscard]] bool rtcWrite(const I2cRegisters &regs, u8 reg, Bytes values, Site site = {});

}  // namespace zel
