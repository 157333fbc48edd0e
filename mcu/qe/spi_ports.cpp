// The receive queues of the serial ports behind the SPI link.
#include "mcu/qe/spi_ports.h"

#include "lib/list.h"
#include "mcu/qe/data_pack.h"

namespace zel {
namespace {

constexpr u32 kDefaultFifoSize = 2048;
constexpr u8 gComExtendTable[] = {3, 5};  // the port of each queue

}  // namespace

std::optional<u32> QeSpiPorts::queueOf(u8 port)
{
    const u8 *entry = findEntry(gComExtendTable, [=](u8 candidate) { return candidate == port; });
    return entry ? std::optional<u32>(entry - gComExtendTable) : std::nullopt;
}

int QeSpiPorts::create(u32 fifoSize)
{
    const auto allocate = [=](ByteFifo &fifo) { return fifo.allocate(fifoSize != 0 ? fifoSize : kDefaultFifoSize); };
    if (!smartHome_.allocate(kSmartHomeSlots) || !std::ranges::all_of(extensions_, allocate))
        return ZEL_FAIL("can not alloc fifo.");
    if (!lock_.create())
        return ZEL_FAIL("Create mutex failed !");
    return hEventKWait_.create() ? 0 : ZEL_FAIL("Create hEventKWait kWait failed !");
}

void QeSpiPorts::fileExtension(Bytes payload)
{
    const u8 port = payload.empty() ? 0 : payload[0];
    const std::optional<u32> queue = queueOf(port);
    if (!queue)
        return ZEL_INFO("CMD_SERIAL_EXTEND ch:%d is err", port);

    const Lock lock(lock_);
    if (extensions_[*queue].put(payload.subspan(1)))
        return hEventKWait_.wake();
    extensions_[*queue].clear();
    ZEL_INFO("FIFO in fail, MSG_TYPE:%d", numberOf(PackType::SerialExtend));
}

void QeSpiPorts::fileSmartHome(Bytes payload)
{
    const Lock lock(lock_);
    const u32 next = (end_ + 1) % kSmartHomeSlots;
    if (next == begin_)
        return;
    Message &message = smartHome_[std::exchange(end_, next)];
    message.length = payload.size();
    std::ranges::copy(payload, message.bytes.begin());
}

int QeSpiPorts::readExtension(u8 port, MutableBytes bytes)
{
    const std::optional<u32> queue = queueOf(port);
    const Lock lock(lock_);
    return queue ? static_cast<int>(extensions_[*queue].take(bytes)) : -1;
}

int QeSpiPorts::readSmartHome(MutableBytes bytes)
{
    const Lock lock(lock_);
    if (begin_ == end_)
        return 0;
    const Message &message = smartHome_[std::exchange(begin_, (begin_ + 1) % kSmartHomeSlots)];
    const u32 count = std::min<u32>(message.length, bytes.size());
    std::copy_n(message.bytes.begin(), count, bytes.begin());
    return count;
}

bool QeSpiPorts::poll(DeviceFile file) const
{
    file.pollOn(hEventKWait_);
    const Lock lock(lock_);
    return !std::ranges::all_of(extensions_, &ByteFifo::empty);
}

void QeSpiPorts::clear(u8 port)
{
    const std::optional<u32> queue = queueOf(port);
    if (!queue)
        return;
    ZEL_INFO("try reset com%d fifo", port);
    const Lock lock(lock_);
    extensions_[*queue].clear();
    ZEL_INFO("reset fifoCom%d ok", *queue);
}

}  // namespace zel
