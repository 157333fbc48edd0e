// Owners of I2C buses and devices, and register access over them.
#pragma once

#include <vem.h>

#include "lib/handle.h"

namespace zel {

class I2cBus : public Handle<VEM_I2cBus, VEM_i2cBusDeInit> {
public:
    [[nodiscard]] bool init(const VEM_I2cBusParams &params) { return VEM_i2cBusInit(&params, slot()) == 0; }
};

// The time-outs that nearly every chip uses: for a register's address, and for data.
constexpr u32 kI2cAddressTimeoutMs = 1000;
constexpr u32 kI2cDataTimeoutMs = 3000;

inline VEM_I2cMsg i2cWrite(Bytes bytes, u32 timeoutMs = kI2cDataTimeoutMs, u32 flags = VEM_I2C_WRITE)
{
    return {flags, 8, timeoutMs, const_cast<u8 *>(bytes.data()), bytes.size(), 0, 0};
}

inline VEM_I2cMsg i2cRead(MutableBytes bytes, u32 timeoutMs = kI2cDataTimeoutMs)
{
    return {VEM_I2C_READ, 8, timeoutMs, bytes.data(), bytes.size(), 0, 0};
}

// Each call is one transaction. On a device that was not created it fails.
class I2cDevice : public Handle<VEM_I2cDev, VEM_i2cDevDelete> {
public:
    [[nodiscard]] bool create(const VEM_I2cDevParams &params) { return VEM_i2cDevCreate(&params, slot()) == 0; }
    [[nodiscard]] bool create(u32 bus, u32 address) { return create({bus, VEM_I2C_MODE_DEFAULT, address}); }

    [[nodiscard]] bool transfer(const VEM_I2cMsg &message) const { return VEM_i2cTransfer(get(), &message, 1) == 0; }
    [[nodiscard]] bool transfer(const VEM_I2cMsg &first, const VEM_I2cMsg &second) const
    {
        const VEM_I2cMsg messages[] = {first, second};
        return VEM_i2cTransfer(get(), messages, 2) == 0;
    }

    [[nodiscard]] bool send(Bytes bytes) const { return transfer(i2cWrite(bytes)); }
    [[nodiscard]] bool receive(MutableBytes bytes) const { return transfer(i2cRead(bytes)); }
    // With a repeated start between the two.
    [[nodiscard]] bool sendThenReceive(Bytes request, MutableBytes reply) const
    {
        return transfer(i2cWrite(request, kI2cAddressTimeoutMs), i2cRead(reply));
    }
};

// One step of a register sequence.
struct RegValue {
    u8 reg;
    u8 value;
};

// What stands between a register's address and the read of its value.
enum class I2cReadStyle { RepeatedStart, StopThenStart };

// A chip with 8-bit register addresses that advance by themselves.
class I2cRegisters : public I2cDevice {
public:
    static constexpr u32 kMaxWrite = 160;

    constexpr I2cRegisters() = default;
    constexpr explicit I2cRegisters(I2cReadStyle style) : style_(style) {}

    [[nodiscard]] bool read(u8 reg, MutableBytes values) const;
    [[nodiscard]] std::optional<u8> read8(u8 reg) const;
    [[nodiscard]] std::optional<u16> readBe16(u8 reg) const;
    [[nodiscard]] std::optional<u16> readLe16(u8 reg) const;

    [[nodiscard]] bool write(u8 reg, Bytes values) const;  // one message of at most kMaxWrite values
    [[nodiscard]] bool write8(u8 reg, u8 value) const;
    [[nodiscard]] bool writeBe16(u8 reg, u16 value) const;
    // Replaces the bits of the mask.
    [[nodiscard]] bool update8(u8 reg, u8 mask, u8 bits) const;
    // Stops at the first failure.
    [[nodiscard]] bool writeAll(std::span<const RegValue> sequence) const;

private:
    I2cReadStyle style_ = I2cReadStyle::RepeatedStart;
};

}  // namespace zel
