// The owner of any number of heap blocks that are freed together.
#pragma once

#include <joq.h>

#include <limits>
#include <new>

#include "lib/types.h"

namespace zel {

// For records that point at each other. It keeps its own list of the blocks, so freeing trusts no word inside them.
class Arena : Immovable {
public:
    constexpr Arena() = default;
    ~Arena() { release(); }

    // Zeroed and aligned for any record, but not DMA-safe. Empty without memory, and for a count of 0.
    template <Record T = u8>
    [[nodiscard]] std::span<T> allocate(u32 count)
    {
        if (count == 0 || count > (std::numeric_limits<u32>::max() - sizeof(Block)) / sizeof(T))
            return {};
        void *memory = JOQ_memKCallocAlign(sizeof(Block) + count * sizeof(T), alignof(Block), 0);
        if (!memory)
            return {};
        newest_ = new (memory) Block{newest_};
        return {reinterpret_cast<T *>(newest_ + 1), count};
    }

    // Takes over all the blocks of another, which stay where they are.
    void adopt(Arena &other)
    {
        while (Block *block = other.pop())
            block->older = std::exchange(newest_, block);
    }

    void release()
    {
        while (Block *block = pop())
            JOQ_memKFree(block);
    }

private:
    struct alignas(u64) Block {
        Block *older;
    };

    Block *pop() { return newest_ ? std::exchange(newest_, newest_->older) : nullptr; }

    Block *newest_ = nullptr;
};

}  // namespace zel
