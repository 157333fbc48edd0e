// The bytes that wait on one side of a channel.
#pragma once

#include <zel/uart_bridge.h>

#include <algorithm>

#include "lib/sync.h"

namespace zel::bridge {

class ByteRing {
public:
    [[nodiscard]] bool create() { return mutex_.create(); }

    // Both move as many bytes as they can, and tell how many.
    u32 push(Bytes bytes)
    {
        const Lock lock(mutex_);
        const u32 length = std::min<u32>(bytes.size(), data_.size() - count_);
        for (const u8 byte : bytes.first(length))
            data_[(oldest_ + count_++) % data_.size()] = byte;
        return length;
    }

    u32 pop(MutableBytes bytes)
    {
        const Lock lock(mutex_);
        const u32 length = std::min<u32>(bytes.size(), count_);
        for (u8 &byte : bytes.first(length))
            byte = data_[std::exchange(oldest_, (oldest_ + 1) % data_.size())];
        count_ -= length;
        return length;
    }

    [[nodiscard]] u32 count() const
    {
        const Lock lock(mutex_);
        return count_;
    }

    void clear()
    {
        const Lock lock(mutex_);
        oldest_ = 0;
        count_ = 0;
    }

private:
    Mutex mutex_;
    std::array<u8, ZEL_UART_RING_SIZE> data_{};
    u32 oldest_ = 0;
    u32 count_ = 0;
};

}  // namespace zel::bridge
