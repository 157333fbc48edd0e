// The paged 8-bit registers of a TW8825 or TW8836.
#pragma once

#include "lib/i2c.h"

namespace zel {

// Each call gives 0 or a negative result, and logs a failed transfer. A page stays selected until the next is.
class Tw88xxRegisters : public I2cDevice {
public:
    enum class Page : u8 { General = 0, Cpu = 4 };

    // On the CPU's page: the firmware's reply code and data, and where the DMA engine leaves short reads.
    static constexpr u8 kBuffer = 0xD0;

    [[nodiscard]] int MCUI2C_TW8825RegWrite(u8 reg, u8 value) const;
    [[nodiscard]] int MCUI2C_TW8825RegRead(u8 reg, u8 &value) const;
    // A value that never reads back is no failure: the firmware may have taken it already.
    [[nodiscard]] int MCUI2C_TW8825RegWriteAndCheck(u8 reg, u8 value) const;

    [[nodiscard]] int select(Page page) const { return MCUI2C_TW8825RegWriteAndCheck(kPage, static_cast<u8>(page)); }
    [[nodiscard]] int selectUnchecked(Page page) const { return MCUI2C_TW8825RegWrite(kPage, static_cast<u8>(page)); }

    // These stop at the first failure. The writes are checked.
    [[nodiscard]] int writeAll(std::initializer_list<RegValue> sequence) const;
    [[nodiscard]] int writeOn(Page page, u8 reg, u8 value) const;
    [[nodiscard]] int readAll(u8 firstReg, MutableBytes values) const;

    // Asks for the extended memory or gives it back, on whichever page is selected.
    [[nodiscard]] int MCUI2C_TW8836AccessXmem(bool enable) const;

private:
    static constexpr u8 kPage = 0xFF;
};

}  // namespace zel
