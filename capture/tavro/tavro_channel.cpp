// The video link's data channel: a stream of bytes each way, through the transmitter's two FIFOs.
#include "capture/tavro/tavro.h"
#include "lib/deadline.h"

namespace zel::tavro {
namespace {

constexpr u8 kRegInterrupts = 0x09;
constexpr u8 kRegTxData = 0x20;
constexpr u8 kRegTxCount = 0x21;
constexpr u8 kRegRxCount = 0x34;
constexpr u8 kRegRxData = 0x35;

constexpr u8 kInterruptReceived = 1 << 0;
constexpr u32 kTxFifoSize = 64;

constexpr u32 kMinInterruptGapUs = 50;
constexpr u32 kIdleWaitMs = 2000;
constexpr u32 kStatusTries = 5;
constexpr u32 kMaxBytesAtOnce = 4096;  // a chip that never runs dry must not keep the mutex

static_assert(static_cast<u32>(ZEL_TAVRO_FOREVER) == JOQ_FOREVER);

// ---- Receiving ----

bool dataIsWaiting()
{
    for (u32 attempt = 0; attempt < kStatusTries; ++attempt) {
        if (const std::optional<u8> status = Tavro_read(kRegInterrupts))
            return (*status & kInterruptReceived) != 0;
        ZEL_ERROR("read int register 0x%x failed! ", kRegInterrupts);
    }
    return false;
}

// A reader that is late loses all that was held, not just the oldest byte.
void keep(Channel &channel, u8 byte)
{
    channel.receivedCount %= channel.received.size();
    channel.received[channel.receivedCount++] = byte;
}

void drainFifo(Channel &channel)
{
    u32 waiting = 0;
    for (u32 taken = 0; taken < kMaxBytesAtOnce && !JOQ_thrShouldStop(); ++taken, --waiting) {
        if (waiting == 0) {
            const std::optional<u8> count = Tavro_read(kRegRxCount);
            if (!count)
                return ZEL_ERROR("485 int  read data count failed");
            waiting = *count;
            if (waiting == 0)
                return;
        }
        const std::optional<u8> byte = Tavro_read(kRegRxData);
        if (!byte)
            return ZEL_ERROR("485 int  read data  failed");
        keep(channel, *byte);
    }
}

void Tavro_IsrThead(State &link)
{
    Channel &channel = link.channel;
    while (!JOQ_thrShouldStop()) {
        if (!channel.interrupts.take(kIdleWaitMs))
            continue;
        if (link.mode == ZEL_TAVRO_MODE_OFF)
            break;

        const Lock lock(link.mutex);
        if (dataIsWaiting())
            drainFifo(channel);
        if (channel.receivedCount > 0)
            channel.arrival.wake();
    }
    channel.receiving = false;
}

bool startThread(State &link)
{
    Channel &channel = link.channel;
    channel.receiving = true;
    if (!channel.thread.start("Tavro", callback<Tavro_IsrThead>(link), Priority::lowest(JOQ_SCHED_REALTIME))) {
        channel.receiving = false;
        return false;
    }
    channel.ready = true;
    return true;
}

int startReceiving()
{
    Channel &channel = gTavroModule->channel;
    if (channel.receiving)
        return 0;
    const bool created =
        channel.ready || (channel.interrupts.create() && channel.arrival.create() && channel.pause.create());
    if (created && startThread(*gTavroModule))
        return 0;

    if (!channel.ready) {
        channel.pause.release();
        channel.arrival.release();
        if (!channel.interrupts.release())
            ZEL_ERROR("JOQ_semDelete failed!");
    }
    return ZEL_FAIL("Fail to start the receive thread !");
}

// The result of a read, or nothing when it has to wait. The bytes are kept until the caller has them.
std::optional<int> handOut(const IoctlArg &arg, TavroChanReq &request)
{
    Channel &channel = gTavroModule->channel;
    const Lock lock(gTavroModule->mutex);
    if (channel.receivedCount == 0 && request.timeout != 0)
        return std::nullopt;

    request.count = channel.receivedCount;
    if (!arg.at(request.buffer).writeBytes(std::span(channel.received).first(request.count)) || arg.reply(request) != 0)
        return -1;
    channel.receivedCount = 0;
    return 0;
}

// ---- Sending ----

int fillFifo(const IoctlArg &source, u32 count)
{
    std::array<u8, kTxFifoSize> buffer{};
    const MutableBytes bytes = std::span(buffer).first(count);
    if (!source.readBytes(bytes))
        return -1;
    for (const u8 byte : bytes) {
        if (!Tavro_write(kRegTxData, byte))
            return ZEL_FAIL("writing data %x failed ! ", byte);
    }
    return 0;
}

}  // namespace

void Tavro_gpioIntIsr()
{
    Channel &channel = gTavroModule->channel;
    JOQ_TimeOfDay now{};
    if (JOQ_getTimeOfDay(&now) != 0)
        return ZEL_ERROR(" JOQ_getTimeOfDay failed! ");

    const JOQ_TimeOfDay last = std::exchange(channel.lastInterrupt, now);
    const u32 seconds = now.seconds - last.seconds;
    const bool bounce = seconds <= 1 && seconds * 1'000'000 + now.microseconds - last.microseconds < kMinInterruptGapUs;
    if (!bounce && channel.ready)
        channel.interrupts.post();
}

int Tavro_open(DeviceFile)
{
    Channel &channel = gTavroModule->channel;
    const Lock lock(channel.opening);
    return channel.opens.open(startReceiving);
}

int Tavro_release(DeviceFile)
{
    Channel &channel = gTavroModule->channel;
    const Lock lock(channel.opening);
    if (channel.opens.release() && gTavroModule->cfg.chipType != ZEL_TAVRO_CHIP_TRANSMITTER_2) {
        channel.thread.release();
        channel.receiving = false;
        ZEL_INFO(" Tavro_release: the last reference!");
    }
    ZEL_INFO(" Tavro_release ok!");
    return 0;
}

int Tavro_485Read(const IoctlArg &arg, TavroChanReq &request)
{
    const Deadline deadline(request.timeout);
    for (;;) {
        if (const std::optional<int> result = handOut(arg, request))
            return *result;
        const u32 waitMs = request.timeout == ZEL_TAVRO_FOREVER ? JOQ_FOREVER : deadline.remainingMs();
        const WaitResult waited = gTavroModule->channel.arrival.waitInterruptible(waitMs);
        if (waited != WaitResult::Woken)
            return waited == WaitResult::TimedOut ? ZEL_TAVRO_TIMED_OUT : -1;
    }
}

// It keeps the mutex while it waits, so that the messages of two writers never mix.
int Tavro_485Write(const IoctlArg &arg, const TavroChanReq &request)
{
    if (request.count == 0)
        return 0;

    const Lock lock(gTavroModule->mutex);
    u32 waitedMs = 0;
    for (u32 written = 0; written < request.count;) {
        const std::optional<u8> queued = Tavro_read(kRegTxCount);
        if (!queued)
            return ZEL_FAIL("read waiting send data len failed! ");

        if (*queued < kTxFifoSize) {
            const u32 count = std::min(kTxFifoSize - *queued, request.count - written);
            if (fillFifo(arg.at(request.buffer + written), count) != 0)
                return -1;
            written += count;
            continue;
        }
        if (waitedMs > static_cast<u32>(request.timeout))
            return ZEL_TAVRO_TIMED_OUT;
        if (gTavroModule->channel.pause.waitInterruptible(1) == WaitResult::Interrupted)
            return -1;
        ++waitedMs;
        ZEL_BARE_WARN("buf too full !!,waittime = %d,haveWrite = %d", waitedMs, written);
    }
    return 0;
}

}  // namespace zel::tavro
