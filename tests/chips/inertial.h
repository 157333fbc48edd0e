// The inertial sensors: MPU6500, BMI160 and BMA421.
#pragma once

#include <optional>

#include "tests/rig/rig.h"

namespace rig {

// Measures while its data interrupt is on, and signals each sample with a low pulse. The z axes count the samples.
class SixAxisChip : public I2cRegisterModel {
public:
    Bytes gyroXy = hex("12 34 fe dc");  // as they lie in the registers
    Bytes accelXy = hex("80 00 00 80");
    u32 samples = 0;
    u32 lost = 0;              // replaced before they were read to their end
    std::optional<u32> limit;  // it pauses at this many samples

protected:
    SixAxisChip(std::optional<u32> intPin, u8 gyroReg, u8 accelReg, Bytes (*word)(u16))
        : intPin(intPin), gyroReg(gyroReg), accelReg(accelReg), word(word)
    {}

    void run(bool on, Duration period)
    {
        clock.cancel();
        if (on)
            clock = every(period, [this] { measure(); });
    }

    u8 readRegister(u32 reg) override
    {
        if (reg == accelReg + 5U)
            unread = false;
        return regs[reg];
    }

private:
    void measure()
    {
        if (samples == limit)
            return;
        lost += std::exchange(unread, true) ? 1 : 0;
        ++samples;
        regs.put(gyroReg, gyroXy + word(samples)).put(accelReg, accelXy + word(-samples));
        if (intPin) {
            Pin(*intPin).drive(true);
            Pin(*intPin).drive(false);
        }
    }

    std::optional<u32> intPin;
    u8 gyroReg;
    u8 accelReg;
    Bytes (*word)(u16);
    Timer clock;
    bool unread = false;
};

class Mpu6500 : public SixAxisChip {
public:
    explicit Mpu6500(std::optional<u32> intPin) : SixAxisChip(intPin, 0x43, 0x3b, be16) {}

protected:
    void writeRegister(u32 reg, u8 value) override
    {
        regs[reg] = value;
        if (reg == 0x38)
            run((value & 0x01) != 0, 1ms * (regs[0x19] + 1));
    }
};

class Bmi160 : public SixAxisChip {
public:
    explicit Bmi160(std::optional<u32> intPin) : SixAxisChip(intPin, 0x0c, 0x12, le16) { regs[0x00] = 0xd1; }

protected:
    // Rate code 8 is 100 Hz, and each step doubles it.
    void writeRegister(u32 reg, u8 value) override
    {
        regs[reg] = value;
        if (reg == 0x51)
            run((value & 0x10) != 0, Duration(2560ms) / (1 << (regs[0x40] & 0x0f)));
    }
};

// Its first read after power-up only wakes it.
class Bma421 : public I2cRegisterModel {
public:
    Bma421() { regs[0x00] = 0x11; }

    std::optional<u32> stuckRegister;

protected:
    u8 readRegister(u32 reg) override { return std::exchange(awake, true) ? regs[reg] : 0; }
    void writeRegister(u32 reg, u8 value) override
    {
        if (reg != stuckRegister)
            regs[reg] = value;
    }

private:
    bool awake = false;
};

}  // namespace rig
