// The queues of the access-control microcontroller's messages.
#include "mcu/qe/message_queues.h"

#include "lib/list.h"

namespace zel {

bool MessageQueues::allocate(std::span<const QueueLayout> layouts)
{
    if (!queues_.allocate(layouts.size()))
        return false;
    for (u32 i = 0; i < layouts.size(); ++i) {
        queues_[i].layout = layouts[i];
        if (!queues_[i].fifo.allocate(layouts[i].size))
            return false;
    }
    return true;
}

MessageQueues::TypeQueue *MessageQueues::find(PackType type) const
{
    return findEntry(queues_.span(), [=](const TypeQueue &queue) { return queue.layout.type == type; });
}

MessageQueues::Filed MessageQueues::file(const McuDataPack &pack)
{
    TypeQueue *queue = find(pack.type());
    if (!queue)
        return Filed::NoQueue;

    const Lock lock(hFifoLock_);
    const u8 length = pack.length();
    if ((queue->layout.kind == QueueKind::Stream || queue->fifo.put(bytesOf(length))) &&
        queue->fifo.put(pack.payload()))
        return Filed::Yes;
    queue->fifo.clear();
    return Filed::Overflow;
}

std::optional<u32> MessageQueues::takeRecord(PackType type, MutableBytes buffer)
{
    TypeQueue *queue = find(type);
    const Lock lock(hFifoLock_);
    u8 length = 0;
    if (!queue || queue->fifo.take(mutableBytesOf(length)) == 0)
        return std::nullopt;
    if (length <= buffer.size())
        queue->fifo.take(buffer.first(length));
    else
        queue->fifo.clear();
    return length;
}

u32 MessageQueues::takeBytes(PackType type, MutableBytes buffer)
{
    TypeQueue *queue = find(type);
    const Lock lock(hFifoLock_);
    return queue ? queue->fifo.take(buffer) : 0;
}

void MessageQueues::clear(PackType type)
{
    const Lock lock(hFifoLock_);
    if (TypeQueue *queue = find(type))
        queue->fifo.clear();
}

}  // namespace zel
