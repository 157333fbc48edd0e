// Owners of heap memory. It is zeroed and DMA-safe.
#pragma once

#include <joq.h>

#include <limits>
#include <new>

#include "lib/handle.h"

namespace zel {

// An array whose length is known at run time. It converts to a span.
template <class T = u8>
class Buffer {
public:
    constexpr Buffer() = default;
    // The source is left empty, so just one of the two frees the array.
    Buffer(Buffer &&other) noexcept : items_(std::exchange(other.items_, {})) {}
    ~Buffer() { release(); }

    Buffer &operator=(Buffer &&other) noexcept
    {
        if (this != &other) {
            release();
            items_ = std::exchange(other.items_, {});
        }
        return *this;
    }

    // A count of 0 succeeds and leaves the buffer empty.
    [[nodiscard]] bool allocate(u32 count)
    {
        // The old array goes first, so a failed allocation leaves the buffer empty rather than
        // with its former contents.
        release();
        if (count == 0)
            return true;
        // Keeps the size in bytes within 32 bits. For items of 8 bytes the largest count is
        // 536,870,911; one more would make 2^32 bytes.
        if (count > std::numeric_limits<u32>::max() / sizeof(T))
            return false;
        auto *items = static_cast<T *>(JOQ_memKCallocAlign(count * sizeof(T), 1, 0));
        if (!items)
            return false;
        items_ = {items, count};
        // Items of trivial types keep the zeroes of the allocation. Others need their constructors
        // run, for instance to set default member values.
        if constexpr (!std::is_trivially_default_constructible_v<T>) {
            for (T &item : items_)
                new (&item) T{};
        }
        return true;
    }

    void release()
    {
        if (items_.empty())
            return;
        if constexpr (!std::is_trivially_destructible_v<T>) {
            // Last to first, the reverse of the order in which allocate() constructed them.
            for (u32 i = size(); i-- > 0;)
                items_[i].~T();
        }
        // The span is emptied before the memory is freed, so a second release() finds nothing to
        // do.
        JOQ_memKFree(std::exchange(items_, {}).data());
    }

    explicit operator bool() const { return !items_.empty(); }
    [[nodiscard]] std::span<T> span() const { return items_; }
    [[nodiscard]] std::span<T> first(u32 count) const { return items_.first(count); }
    [[nodiscard]] T *data() const { return items_.data(); }
    [[nodiscard]] u32 size() const { return items_.size(); }
    [[nodiscard]] T *begin() const { return items_.data(); }
    [[nodiscard]] T *end() const { return items_.data() + items_.size(); }
    T &operator[](u32 index) const { return items_[index]; }

private:
    std::span<T> items_;
};

// The counterpart of the placement new in Box::create(). It returns nothing, so Handle::release()
// reports success for a Box.
template <class T>
void destroyAndFree(T *object)
{
    object->~T();
    JOQ_memKFree(object);
}

// One object.
template <class T>
class Box : public Handle<T, destroyAndFree<T>> {
public:
    template <class... Args>
    [[nodiscard]] bool create(Args &&...args)
    {
        // Destroys the object held so far, even if the allocation below then fails. The arguments
        // must therefore not refer to anything inside that object.
        T **slot = this->slot();
        void *memory = JOQ_memKCallocAlign(sizeof(T), 1, 0);
        // The handle is set once the constructor has finished; until then the box still counts as
        // empty.
        if (memory)
            *slot = new (memory) T{std::forward<Args>(args)...};
        return memory != nullptr;
    }

    // Neither operator checks for an object, so the box must not be empty.
    T *operator->() const { return this->get(); }
    T &operator*() const { return *this->get(); }
};

// An uncached view of physical memory.
class PhysicalMapping : public Handle<void, JOQ_regUnmap> {
public:
    [[nodiscard]] bool map(u32 physical, u32 size)
    {
        // Any earlier mapping is undone first. A failed remap stores null, which leaves the owner
        // empty with nothing to unmap later.
        void **mapping = slot();
        *mapping = JOQ_regRemap(physical, size);
        return *mapping != nullptr;
    }
};

}  // namespace zel
