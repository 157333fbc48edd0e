// The image of an SRAM file, and its way to and from one flash file.
#include "board/sram/zel_sramImage.h"

#include <algorithm>

#include "lib/byte_order.h"
#include "lib/crc32.h"
#include "lib/log.h"
#include "lib/memory.h"

namespace zel {
namespace {

constexpr u32 kTries = 3;

u32 crcOf(Bytes image) { return ZEL_crc32(0, image.subspan(SramLayout::kCrcLength)); }

bool rewind(const File &file, Site site)
{
    if (file.seek(0))
        return true;
    ZEL_ERROR_AT(site, "JOQ_fileSeek: failed!");
    return false;
}

// In place: a file that was emptied first would need new flash blocks, and there may be none.
bool overwrite(const File &file, Bytes image, Site site = {})
{
    if (!rewind(file, site))
        return false;
    if (!file.write(image)) {
        ZEL_ERROR_AT(site, "JOQ_fileWrite: len = %d failed!", image.size());
        return false;
    }
    if (SRAM_getFileLen(file) > image.size() && !file.truncate(image.size())) {
        ZEL_ERROR_AT(site, "JOQ_fileTruncate: len = %d failed!", image.size());
        return false;
    }
    return true;
}

bool readsBack(const File &file, Bytes image, MutableBytes scratch, Site site = {})
{
    if (!rewind(file, site))
        return false;
    if (!file.readExactly(scratch)) {
        ZEL_ERROR_AT(site, "JOQ_fileWrite: len = %d failed!", image.size());
        return false;
    }
    return std::equal(image.begin(), image.end(), scratch.begin());
}

}  // namespace

std::optional<SramLayout> SramLayout::of(u32 headerLength, u32 dataLength)
{
    const u64 total = u64{kCrcLength} + headerLength + dataLength;
    if (!std::in_range<u32>(total))
        return std::nullopt;
    return SramLayout{.headerLength = headerLength, .totalLength = static_cast<u32>(total)};
}

void SRAM_seal(MutableBytes image) { storeLe(image.first(SramLayout::kCrcLength), crcOf(image)); }

bool SRAM_isSealed(Bytes image) { return image.size() >= SramLayout::kCrcLength && loadLe32(image) == crcOf(image); }

u32 SRAM_getFileLen(const File &file)
{
    if (!file.seek(0, JOQ_SEEK_END)) {
        ZEL_ERROR("JOQ_fileSeek failed!");
        return 0;
    }
    const std::optional<u32> length = file.position();
    if (!length)
        ZEL_ERROR("Sram_getFileLen failed!");
    return length.value_or(0);
}

bool SRAM_readFile(const File &file, MutableBytes image)
{
    for (u32 attempt = 0; attempt < kTries; ++attempt) {
        if (!file.seek(0))
            ZEL_ERROR("JOQ_fileSeek failed!");
        else if (!file.readExactly(image))
            ZEL_WARN("JOQ_fileRead: len = %d failed!", image.size());
        else
            return true;
    }
    ZEL_ERROR("SRAM_readFile failed");
    return false;
}

bool SRAM_writeFile(const File &file, Bytes image)
{
    Buffer scratch;
    if (!scratch.allocate(image.size())) {
        ZEL_ERROR("JOQ_memCalloc:  %#x", image.size());
        return false;
    }

    bool written = false;
    for (u32 attempt = 0; attempt < kTries && !written; ++attempt)
        written = overwrite(file, image) && readsBack(file, image, scratch.span());

    const bool synced = file.sync();
    if (!written || !synced)
        ZEL_ERROR("SRAM_writeFile failed");
    return written && synced;
}

}  // namespace zel
