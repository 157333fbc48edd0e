// Reads a binary configuration file into records and the lists that they point to.
#pragma once

#include "lib/arena.h"
#include "lib/byte_reader.h"
#include "lib/log.h"

namespace zel {

// Checks every length against the file before it reads or allocates, and logs a failure under the name of the function
// that made the reader.
class CfgReader {
public:
    CfgReader(ByteReader &file, Arena &memory, Site site = {}) : file_(file), memory_(memory), site_(site) {}

    [[nodiscard]] Site site() const { return site_; }

    // Whether that many bytes are left. Being 64 bits wide, count times size cannot wrap.
    [[nodiscard]] bool holds(u64 length) const
    {
        if (length <= file_.remaining())
            return true;
        const u64 end = std::min<u64>(file_.position() + length, std::numeric_limits<u32>::max());
        ZEL_ERROR_AT(site_, "offset = %u > %u", static_cast<u32>(end), file_.size());
        return false;
    }

    [[nodiscard]] bool skip(u32 length) const { return holds(length) && file_.skip(length); }
    [[nodiscard]] bool readBytes(MutableBytes to) const { return holds(to.size()) && file_.readBytes(to); }
    [[nodiscard]] bool read(Record auto &record) const { return readBytes(mutableBytesOf(record)); }

    // The count is not 0. Empty on failure.
    template <Record T>
    [[nodiscard]] std::span<T> allocate(u32 count, const char *noMemory) const
    {
        const std::span<T> items = memory_.allocate<T>(count);
        if (items.empty())
            ZEL_ERROR_AT(site_, "%s", noMemory);
        return items;
    }

    // Copies the next bytes, of which there are some, to a block of their own. Null on failure.
    [[nodiscard]] void *readBlock(u64 length, const char *noMemory) const
    {
        if (!holds(length))
            return nullptr;
        const MutableBytes block = allocate<u8>(static_cast<u32>(length), noMemory);
        return !block.empty() && readBytes(block) ? block.data() : nullptr;
    }

private:
    ByteReader &file_;
    Arena &memory_;
    Site site_;
};

}  // namespace zel
