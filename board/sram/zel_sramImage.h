// The image of an SRAM file, and its way to and from one flash file.
#pragma once

#include "lib/file.h"

namespace zel {

// An image is a little-endian CRC-32 of all that follows it, then the header's flag bytes, then the data.
struct SramLayout {
    static constexpr u32 kCrcLength = 4;

    // Nothing when the total does not fit 32 bits.
    static std::optional<SramLayout> of(u32 headerLength, u32 dataLength);

    [[nodiscard]] u32 dataPosition() const { return kCrcLength + headerLength; }
    [[nodiscard]] bool holdsData(u32 offset, u32 length) const
    {
        return u64{dataPosition()} + offset + length <= totalLength;
    }
    bool operator==(const SramLayout &) const = default;

    u32 headerLength = 0;
    u32 totalLength = 0;
};

// Gives the image the CRC of its content.
void SRAM_seal(MutableBytes image);
[[nodiscard]] bool SRAM_isSealed(Bytes image);

// 0 when it cannot be measured.
[[nodiscard]] u32 SRAM_getFileLen(const File &file);
// Fills `image` from the start of the file.
[[nodiscard]] bool SRAM_readFile(const File &file, MutableBytes image);
// Makes `image` the file's whole content. True once that has been read back and is on the medium.
[[nodiscard]] bool SRAM_writeFile(const File &file, Bytes image);

}  // namespace zel
