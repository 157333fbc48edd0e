// The bytes that wait on one side of a channel.
#pragma once

#include <zel/uart_bridge.h>

#include "lib/byte_fifo.h"
#include "lib/sync.h"

namespace zel::bridge {

class ByteRing {
public:
    [[nodiscard]] bool create() { return mutex_.create(); }

    // Both move as many bytes as they can, and tell how many.
    u32 push(Bytes bytes)
    {
        const Lock lock(mutex_);
        return bytes_.putSome(bytes);
    }

    u32 pop(MutableBytes bytes)
    {
        const Lock lock(mutex_);
        return bytes_.take(bytes);
    }

    [[nodiscard]] u32 count() const
    {
        const Lock lock(mutex_);
        return bytes_.size();
    }

    void clear()
    {
        const Lock lock(mutex_);
        bytes_.clear();
    }

private:
    Mutex mutex_;
    FixedByteFifo<ZEL_UART_RING_SIZE> bytes_;
};

}  // namespace zel::bridge
