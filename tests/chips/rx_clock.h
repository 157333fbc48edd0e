// Models of the RX8010 and RX8900 clock chips, which both answer at 0x32.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

// The BCD calendar at 0x10 to 0x16. It starts at Friday 2024-03-15 12:34:56 and counts while the chip runs.
class RxClock : public I2cRegisterModel {
public:
    static constexpr u32 kAddress = 0x32;

    [[nodiscard]] Bytes calendar() const;
    void setCalendar(const Bytes &bytes);

    void brownOut();   // sets the voltage-low flag and keeps the rest
    void losePower();  // sets it and scrambles every other register

protected:
    RxClock();
    [[nodiscard]] virtual bool running() const = 0;

private:
    void tick();
};

// Has RAM at 0x20 to 0x2f, and stands still while bit 6 of its control register is set.
class Rx8010 : public RxClock {
protected:
    [[nodiscard]] bool running() const override { return (regs[0x1f] & 0x40) == 0; }
};

// Has one byte of RAM at 0x07, and nothing above 0x1f.
class Rx8900 : public RxClock {
protected:
    [[nodiscard]] bool running() const override { return (regs[0x1f] & 0x01) == 0; }
    u8 readRegister(u32 reg) override { return reg < 0x20 ? regs[reg] : 0; }
};

}  // namespace rig
