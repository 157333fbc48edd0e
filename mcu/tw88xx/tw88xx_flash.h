// The SPI flash behind a TW8836, which the host reaches only through that chip's DMA engine.
#pragma once

#include "lib/sync.h"
#include "mcu/tw88xx/tw88xx_registers.h"

namespace zel {

// Each call gives 0 or -1, and holds the mutex throughout so that nobody selects another register page meanwhile.
class Tw88xxFlash {
public:
    static constexpr u32 kCapacity = 2 * 1024 * 1024;
    static constexpr u32 kSectorSize = 4096;
    static constexpr u32 kPageSize = 256;

    using PageData = std::array<u8, kPageSize>;
    enum class Cpu : u8 { Halted = 0, Running = 1 };

    Tw88xxFlash(const Tw88xxRegisters &registers, const Mutex &mutex) : registers_(registers), mutex_(mutex) {}

    // Whether there is a TW8836, with the one kind of flash that is supported.
    [[nodiscard]] int identify() const;
    // The CPU runs from the flash. A failure is only logged.
    void MCUI2C_TW8836Halt(Cpu state) const;

    // One attempt each. A page counts as written once the chip has read it back with the right CRC.
    [[nodiscard]] int MCUI2C_TW8836FlashSectorErase(u32 address) const;
    [[nodiscard]] int MCUI2C_TW8836ProcUpgrade(u32 address, const PageData &page) const;

private:
    const Tw88xxRegisters &registers_;
    const Mutex &mutex_;
};

}  // namespace zel
