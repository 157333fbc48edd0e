// The cursor through which bytes from a file or a wire are read.
#pragma once

#include <algorithm>

#include "lib/types.h"

namespace zel {

// A read past the end fails and takes nothing. Lengths are 64 bits wide, so that count times size cannot wrap.
class ByteReader {
public:
    explicit ByteReader(Bytes bytes) : bytes_(bytes) {}

    [[nodiscard]] u32 size() const { return bytes_.size(); }
    [[nodiscard]] u32 position() const { return position_; }
    [[nodiscard]] u32 remaining() const { return size() - position_; }

    [[nodiscard]] std::optional<Bytes> take(u64 length)
    {
        if (length > remaining())
            return std::nullopt;
        const Bytes taken = bytes_.subspan(position_, static_cast<u32>(length));
        position_ += taken.size();
        return taken;
    }

    [[nodiscard]] bool skip(u64 length) { return take(length).has_value(); }

    [[nodiscard]] bool readBytes(MutableBytes to)
    {
        const std::optional<Bytes> from = take(to.size());
        if (from)
            std::copy(from->begin(), from->end(), to.begin());
        return from.has_value();
    }

    // A record or a little-endian number, at any alignment.
    [[nodiscard]] bool read(Record auto &record) { return readBytes(mutableBytesOf(record)); }

private:
    Bytes bytes_;
    u32 position_ = 0;
};

}  // namespace zel
