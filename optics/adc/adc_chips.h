// The I2C converters of the ADC class. Reading one that is not open fails.
#pragma once

#include "lib/i2c.h"

namespace zel {

// Eight inputs of 8 bits.
class Ads7830 {
public:
    [[nodiscard]] int ADS_open(u32 bus, u32 input, u32 address);
    int ADS_close();
    [[nodiscard]] bool isOpen() const { return static_cast<bool>(device_); }

    // The input stays selected for all later reads.
    int ADS_setCmdByte(u32 input);
    [[nodiscard]] std::optional<u32> ADS_getValue() const;  // on the scale of the SoC's readings
    [[nodiscard]] std::optional<u32> ADS_get420maValue() const;

private:
    [[nodiscard]] std::optional<u8> convert() const;

    I2cDevice device_;
    u8 command_ = 0;
};

// One input of 16 bits, converted continuously.
class Ads111x {
public:
    [[nodiscard]] int ADS111X_open(u32 bus, u32 address);
    int ADS111X_close() { return regs_.release() ? 0 : -1; }
    [[nodiscard]] bool isOpen() const { return static_cast<bool>(regs_); }

    // The register as it is: callers interpret the sign.
    [[nodiscard]] std::optional<u32> ADS111X_getValue() const;

private:
    I2cRegisters regs_;
};

}  // namespace zel
