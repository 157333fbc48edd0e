// Reads a binary configuration file into records and the lists that they point to.
#pragma once

#include "lib/arena.h"
#include "lib/byte_reader.h"
#include "lib/log.h"

namespace zel {

// Checks every length against the file before it reads, and logs a failure under the name of the function that made the
// cursor. Lengths are 64 bits wide, so that count times size cannot wrap.
class CfgCursor {
public:
    explicit CfgCursor(ByteReader &file, Site site = {}) : file_(file), site_(site) {}

    [[nodiscard]] Site site() const { return site_; }

    // Where that many more bytes would end, for a log line.
    [[nodiscard]] u32 endOf(u64 length) const
    {
        return static_cast<u32>(std::min<u64>(file_.position() + length, std::numeric_limits<u32>::max()));
    }

    // Whether that many bytes are left.
    [[nodiscard]] bool holds(u64 length) const
    {
        if (length <= file_.remaining())
            return true;
        ZEL_ERROR_AT(site_, "offset = %u > %u", endOf(length), file_.size());
        return false;
    }

    // The same for the last bytes of a video record, which have a line of their own.
    [[nodiscard]] bool holdsEnd(u64 length) const
    {
        if (length <= file_.remaining())
            return true;
        ZEL_ERROR_AT(site_, "CfgSize = %lu > %u", static_cast<unsigned long>(endOf(length)), file_.size());
        return false;
    }

    [[nodiscard]] bool skip(u64 length) const { return holds(length) && file_.skip(length); }
    [[nodiscard]] bool readBytes(MutableBytes to) const { return holds(to.size()) && file_.readBytes(to); }
    [[nodiscard]] bool read(Record auto &record) const { return readBytes(mutableBytesOf(record)); }

    // Passes over `count` elements, and keeps the first of them that there is room for.
    template <Record T>
    [[nodiscard]] bool readFirst(u32 count, std::span<T> room) const
    {
        const u64 length = u64{count} * sizeof(T);
        const u32 kept = std::min<u32>(count, room.size()) * sizeof(T);
        return holds(length) && readBytes({reinterpret_cast<u8 *>(room.data()), kept}) && skip(length - kept);
    }

private:
    ByteReader &file_;
    Site site_;
};

// A cursor that also allocates, and checks the file's length before it does.
class CfgReader : public CfgCursor {
public:
    CfgReader(ByteReader &file, Arena &memory, Site site = {}) : CfgCursor(file, site), memory_(memory) {}

    // The count is not 0. Empty on failure.
    template <Record T>
    [[nodiscard]] std::span<T> allocate(u32 count, const char *noMemory) const
    {
        const std::span<T> items = memory_.allocate<T>(count);
        if (items.empty())
            ZEL_ERROR_AT(site(), "%s", noMemory);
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

    // Likewise for `count` elements, or none.
    template <Record T>
    [[nodiscard]] bool readList(u32 count, T *&list, const char *noMemory) const
    {
        list = count > 0 ? static_cast<T *>(readBlock(u64{count} * sizeof(T), noMemory)) : nullptr;
        return count == 0 || list;
    }

private:
    Arena &memory_;
};

}  // namespace zel
