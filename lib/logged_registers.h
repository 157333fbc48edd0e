// I2C register access that logs its failures in the words that most sensor drivers use.
#pragma once

#include "lib/i2c.h"
#include "lib/log.h"

namespace zel {

// One write of a chip's set-up, what to log when it fails, and how long the chip needs after it.
struct SetUpStep {
    u8 reg;
    u8 value;
    const char *error;
    u32 pauseMs = 0;
};

class LoggedRegisters {
public:
    constexpr LoggedRegisters() = default;
    constexpr explicit LoggedRegisters(I2cReadStyle style) : regs_(style) {}

    [[nodiscard]] bool create(u32 bus, u32 address, Site site = {});

    // "Fail to read"
    [[nodiscard]] bool read(u8 reg, MutableBytes values, Site site = {}) const;
    [[nodiscard]] std::optional<u8> read8(u8 reg, Site site = {}) const;
    [[nodiscard]] bool receive(MutableBytes bytes, Site site = {}) const;  // from a chip without registers

    // "Fail to write"
    [[nodiscard]] bool write(u8 reg, Bytes values, Site site = {}) const;
    [[nodiscard]] bool write8(u8 reg, u8 value, Site site = {}) const { return write(reg, bytesOf(value), site); }

    // These sleep, and stop at the first failure.
    [[nodiscard]] bool run(const SetUpStep &step, Site site = {}) const;
    [[nodiscard]] bool run(std::span<const SetUpStep> steps, Site site = {}) const;

private:
    I2cRegisters regs_;
};

}  // namespace zel
