// Where the messages of the access-control microcontroller wait for their readers: a queue for each type.
#pragma once

#include "lib/byte_fifo.h"
#include "lib/sync.h"
#include "mcu/qe/data_pack.h"

namespace zel {

enum class QueueKind : u8 {
    Records,  // each message stays whole, at the cost of a length byte
    Stream,
};

struct QueueLayout {
    PackType type;
    u16 size;
    QueueKind kind = QueueKind::Records;
};

// Every call but the first two takes the lock. A type without a queue reads as empty.
class MessageQueues {
public:
    [[nodiscard]] bool createLock() { return hFifoLock_.create(); }
    [[nodiscard]] bool allocate(std::span<const QueueLayout> layouts);

    // A queue that cannot take a message is emptied, since nobody seems to read it.
    enum class Filed { Yes, Overflow, NoQueue };
    [[nodiscard]] Filed file(const McuDataPack &pack);

    // The length of the oldest record, or nothing. One that is longer than the buffer empties the queue instead.
    [[nodiscard]] std::optional<u32> takeRecord(PackType type, MutableBytes buffer);
    [[nodiscard]] u32 takeBytes(PackType type, MutableBytes buffer);
    void clear(PackType type);

private:
    struct TypeQueue {
        QueueLayout layout;
        ByteFifo fifo;
    };

    [[nodiscard]] TypeQueue *find(PackType type) const;

    Mutex hFifoLock_;
    Buffer<TypeQueue> queues_;
};

}  // namespace zel
