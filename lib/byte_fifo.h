// A ring of bytes, first in, first out.
#pragma once

#include <algorithm>

#include "lib/memory.h"

namespace zel {

// Guarded by its owner's lock. Until it is allocated it is both empty and full.
class ByteFifo {
public:
    [[nodiscard]] bool allocate(u32 capacity)
    {
        clear();
        return storage_.allocate(capacity);
    }

    [[nodiscard]] u32 size() const { return size_; }
    [[nodiscard]] u32 room() const { return storage_.size() - size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    void clear() { oldest_ = size_ = 0; }

    // All of the bytes, or none.
    [[nodiscard]] bool put(Bytes bytes)
    {
        if (bytes.size() > room())
            return false;
        for (const u8 byte : bytes)
            storage_[wrapped(oldest_ + size_++)] = byte;
        return true;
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

private:
    [[nodiscard]] u32 wrapped(u32 index) const { return index < storage_.size() ? index : index - storage_.size(); }

    Buffer<> storage_;
    u32 oldest_ = 0;
    u32 size_ = 0;
};

}  // namespace zel
