// What a monitor says of itself. Its bytes are not trusted.
#pragma once

#include <zel/sil9022.h>

#include "lib/types.h"

namespace zel::edid {

using Block = std::array<u8, 128>;

constexpr std::array<u8, 8> kHeader{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr u32 kExtensionCountOffset = 126;
constexpr u32 kChecksumOffset = 127;

struct Sink {
    std::array<u8, ZEL_SIL_MAX_VICS> vics;
    bool hdmiSink;   // otherwise DVI
    bool valid;      // it has been read since the cable was plugged in
    bool debugDump;  // the next read logs all that it finds
};

// Both log the first fault that they find, and stop there.
[[nodiscard]] bool checkBaseBlock(const Block &block);
[[nodiscard]] bool parseCeaBlock(const Block &block, Sink &sink);

// These only log.
void dumpBytes(Bytes bytes);
void dumpBaseBlock(const Block &block);
void dumpCeaDescriptors(Bytes descriptors);

}  // namespace zel::edid
