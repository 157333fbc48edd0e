// The owner of an open file.
#pragma once

#include <joq.h>

#include "lib/handle.h"

namespace zel {

// Whether a path exists. A lookup can also fail, for want of memory, and then it tells neither.
enum class Presence { Absent, Present, Unknown };
[[nodiscard]] inline Presence presenceOf(const char *path)
{
    const int result = JOQ_fileAccess(path, 0);
    return result == 0 ? Presence::Present : result == JOQ_NO_SUCH_PATH ? Presence::Absent : Presence::Unknown;
}
[[nodiscard]] inline bool fileExists(const char *path) { return presenceOf(path) == Presence::Present; }

class File : public Handle<JOQ_File, JOQ_fileClose> {
public:
    [[nodiscard]] bool open(const char *path, u32 flags = JOQ_FILE_READ)
    {
        return JOQ_fileOpen(path, flags, slot()) == 0;
    }

    // The part of the buffer that was filled, which is shorter at the end of the file.
    [[nodiscard]] std::optional<MutableBytes> read(MutableBytes buffer) const
    {
        const int length = JOQ_fileRead(get(), buffer.data(), buffer.size());
        return length < 0 ? std::nullopt : std::optional(buffer.first(length));
    }

    [[nodiscard]] bool readExactly(MutableBytes buffer) const
    {
        return JOQ_fileRead(get(), buffer.data(), buffer.size()) == static_cast<int>(buffer.size());
    }

    [[nodiscard]] bool write(Bytes bytes) const
    {
        return JOQ_fileWrite(get(), bytes.data(), bytes.size()) == static_cast<int>(bytes.size());
    }

    [[nodiscard]] bool seek(s32 offset, u32 origin = JOQ_SEEK_START) const
    {
        return JOQ_fileSeek(get(), offset, origin) == 0;
    }

    [[nodiscard]] std::optional<u32> position() const
    {
        u32 position = 0;
        return JOQ_fileTell(get(), &position) == 0 ? std::optional(position) : std::nullopt;
    }

    [[nodiscard]] bool truncate(u32 length) const { return JOQ_fileTruncate(get(), length) == 0; }
    [[nodiscard]] bool sync() const { return JOQ_fileSync(get()) == 0; }
};

}  // namespace zel
