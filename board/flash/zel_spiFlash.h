// The SPI NOR flash driver, as the flash device and the proc file see it.
#pragma once

#include <zel/flash.h>

#include <string_view>

#include "board/flash/zel_spiFlashHandOver.h"
#include "lib/memory.h"
#include "lib/spi.h"
#include "lib/sync.h"

namespace zel {

constexpr u32 kFlashPageSize = 0x100;  // of every supported chip

// The commands of one address width.
struct FlashAddressing {
    u32 addressBytes;
    u32 reach;
    u8 read;
    u8 program;
    u8 eraseSector;
};
inline constexpr FlashAddressing kThreeByteAddresses{3, 1U << 24, 0x03, 0x02, 0xD8};
inline constexpr FlashAddressing kFourByteAddresses{4, ~0U, 0x13, 0x12, 0xDC};

struct FlashChip {
    std::string_view name;
    u32 totalSize;
    u32 sectorSize;
    u32 blockSize;
    const FlashAddressing *addressing;
    bool hasWriteProtect;
    u32 idLength;
    std::array<u8, 8> id;
};

struct Flash {
    Mutex mutex;                      // guards all of the below, the chip and its lines
    const FlashChip *chip = nullptr;  // null when the driver did not start; every operation then fails
    const ZEL_FlashCfg *cfg = nullptr;
    std::optional<FlashPins> pins;  // empty for another type of flash
    bool fullDuplex = false;        // this SoC takes each command as one full-duplex message
    Buffer<> frame;                 // a command and its page
    Buffer<> window;                // what was read, on its way out
    SpiBus bus;
    SpiDevice spi;
};

// Takes or supplies the piece of a range that begins `done` bytes into it, so that a range of any length needs no
// memory. A result other than 0 ends the operation and is its result. It refers to the function that it was made from.
class FlashStream {
public:
    template <class Function>
    explicit FlashStream(const Function &function)
        : function_(&function), call_([](const void *self, u32 done, MutableBytes piece) {
              return (*static_cast<const Function *>(self))(done, piece);
          })
    {}

    int operator()(u32 done, MutableBytes piece) const { return call_(function_, done, piece); }

private:
    const void *function_;
    int (*call_)(const void *self, u32 done, MutableBytes piece);
};

// A failure is logged and leaves the flash without a chip.
void ZEL_spiFlashInit(Flash &flash, const ZEL_FlashCfg &cfg);
void ZEL_spiFlashDinit();

// These need a chip and the mutex, and return 0 or -1. The rest also need a successful open.
int ZEL_SPIFlashOpen(Flash &flash);
int ZEL_spiFlashRead(Flash &flash, const FlashAddressing &addressing, u32 offset, u32 length, FlashStream take);
int ZEL_spiFlashWrite(Flash &flash, u32 offset, u32 length, FlashStream supply);
int ZEL_spiFlashErase(Flash &flash, const FlashAddressing &addressing, u32 offset, u32 length);
int ZEL_spiFlashWriteProtect(Flash &flash, u32 mode);

// A raw command, and at most a page of answer.
[[nodiscard]] bool spi_flash_cmd_write(Flash &flash, Bytes command, MutableBytes answer = {});
// Enables writing first, and does not wait for the chip.
[[nodiscard]] bool writeFlashRegister(Flash &flash, u8 command, u8 value);

// The identity that the chip is known to have; it is not asked. Returns its length, or -1.
int ZEL_spiFlashGetid(const Flash &flash, MutableBytes id);

}  // namespace zel
