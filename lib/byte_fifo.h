// A ring of bytes, first in, first out.
#pragma once

#include <algorithm>
#include <array>

#include "lib/memory.h"

namespace zel {

// Over storage that has size() and operator[]. Guarded by its owner's lock.
template <class Storage>
class BasicByteFifo {
public:
    [[nodiscard]] u32 size() const { return size_; }
    [[nodiscard]] u32 room() const { return capacity() - size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    void clear() { oldest_ = size_ = 0; }

    // All of the bytes, or none.
    [[nodiscard]] bool put(Bytes bytes)
    {
        if (bytes.size() > room())
            return false;
        putSome(bytes);
        return true;
    }

    // As many as fit; gives their number.
    u32 putSome(Bytes bytes)
    {
        const u32 count = std::min<u32>(bytes.size(), room());
        for (const u8 byte : bytes.first(count))
            storage_[wrapped(oldest_ + size_++)] = byte;
        return count;
    }

    // As many as there are and as fit; gives their number.
    u32 take(MutableBytes bytes)
    {
        const u32 count = std::min<u32>(bytes.size(), size_);
        for (u8 &byte : bytes.first(count))
            byte = storage_[std::exchange(oldest_, wrapped(oldest_ + 1))];
        size_ -= count;
        return count;
    }

protected:
    Storage storage_{};

private:
    [[nodiscard]] u32 capacity() const { return static_cast<u32>(storage_.size()); }
    [[nodiscard]] u32 wrapped(u32 index) const { return index < capacity() ? index : index - capacity(); }

    u32 oldest_ = 0;
    u32 size_ = 0;
};

// Until it is allocated it is both empty and full.
class ByteFifo : public BasicByteFifo<Buffer<>> {
public:
    [[nodiscard]] bool allocate(u32 capacity)
    {
        clear();
        return storage_.allocate(capacity);
    }
};

template <u32 Capacity>
using FixedByteFifo = BasicByteFifo<std::array<u8, Capacity>>;

}  // namespace zel
