// The SRAM-file store: small byte areas that survive power loss in a pair of flash files.
// docs/interfaces/sram-files.md has the format and the rules.
#pragma once

#include <zel/sram_file.h>

#include "lib/handle.h"
#include "lib/user_ptr.h"

namespace zel {

enum class SramMode : u32 {
    Mirror = ZEL_SRAM_MODE_MIRROR,
    FileOnly = ZEL_SRAM_MODE_FILE_ONLY,
    Unsynchronised = ZEL_SRAM_MODE_UNSYNCHRONISED,
    Resize = ZEL_SRAM_MODE_RESIZE,
};

struct SramFileSettings {
    const char *path;   // of the chief file
    u32 flushInterval;  // in ticks; the least time between two flushes for data offset 2 of a mirrored file
    SramMode mode;
    u32 headerLength;
    u32 dataLength;
};

enum class SramHealth : u32 { Usable, BothDamaged };

struct SramFileObj;
void ZEL_sramDelete(SramFileObj *object);

// The owner of an SRAM file. The calls below may run in parallel on it, but not with its release.
class SramFile : public Handle<SramFileObj, ZEL_sramDelete> {
    friend int ZEL_sramCreate(const SramFileSettings &settings, SramFile &file);
};

// All return 0 or -1, and work whether or not ZEL_sramFileInit() has run.

// Releases what `file` held; it is empty after a failure.
[[nodiscard]] int ZEL_sramCreate(const SramFileSettings &settings, SramFile &file);
// Offsets count from the start of the data.
[[nodiscard]] int ZEL_sramRead(const SramFile &file, u32 offset, MutableBytes to);
[[nodiscard]] int ZEL_sramWrite(const SramFile &file, u32 offset, Bytes from);
// The same for a buffer of the calling process. A write whose buffer cannot be read changes nothing.
[[nodiscard]] int ZEL_sramRead(const SramFile &file, u32 offset, UserPtr to, u32 length);
[[nodiscard]] int ZEL_sramWrite(const SramFile &file, u32 offset, UserPtr from, u32 length);
// Sets a byte of the header.
[[nodiscard]] int ZEL_sramWriteFlag(const SramFile &file, u32 index, u8 value);
// Writes the source's chief image into both files of the destination.
[[nodiscard]] int ZEL_sramCopyFile(const SramFile &destination, const SramFile &source);
// Repairs the pair from whichever file is sound.
[[nodiscard]] int ZEL_sramCheckFile(const SramFile &file, SramHealth &health);

// The device "zelSramFile".
int ZEL_sramFileInit();
int ZEL_sramFileDeinit();

}  // namespace zel
