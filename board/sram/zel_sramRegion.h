// The reserved memory that keeps its bytes over a warm reboot: where it is, and how to reach it.
#pragma once

#include "core/linux/reserved_memory.h"
#include "lib/memory.h"

namespace zel {

class SramRegion {
public:
    [[nodiscard]] bool map();

    [[nodiscard]] u32 size() const { return region_.size; }

    // The caller keeps within size(). A write has reached RAM when it returns, since a reset loses the caches.
    void read(u32 position, MutableBytes to) const;
    void write(u32 position, Bytes from) const;

private:
    ZelMemoryRegion region_{};
    PhysicalMapping uncached_;      // empty where the kernel's linear mapping serves
    volatile u8 *bytes_ = nullptr;  // taken one by one: an uncached mapping faults on an unaligned word
};

}  // namespace zel
