// The device of one bridge channel.
#include <cstdio>

#include "board/bridge/bridge.h"
#include "lib/deadline.h"
#include "lib/list.h"

namespace zel::bridge {
namespace {

// Puts a channel behind a device file: opening applies the line settings and enables the chip
// side, and ioctl moves bytes, changes settings, waits and flushes. Received bytes are popped from
// a ring that the chip driver fills, while bytes to send pass through a second ring into the
// chip's write(). Reading and writing have separate locks, so a slow writer does not hold up a
// reader. I2C2UART_init() has to finish the locks and the first flush before the device appears.
constexpr u32 kNameSize = 16;
constexpr CopyErrors kCopyErrors{"Failed to copy parameters from user space!",
                                 "Failed to copy parameters to user space!"};

// Needs the bridge object with its chip set; start() sets it before it initialises the channels.
const Chip &chip() { return *gI2C2Uart_ModuleObj->chip; }

// The ring is emptied before the FIFO, or a running sendQueued() could refill the FIFO from old
// bytes. The result tells of the chip's reset alone.
bool I2C2UART_flushOutBuf(Channel &channel)
{
    channel.toSend.clear();
    return check(chip().resetTransmitFifo(channel), "clear write FIFO fail !");
}

bool flushBoth(Channel &channel)
{
    // The result is kept aside so that the output is flushed even when the input reset fails.
    const bool inputFlushed = I2C2UART_flushInBuf(channel);
    return I2C2UART_flushOutBuf(channel) && inputFlushed;
}

// Applies the stored settings again, so those set during an earlier open carry over to the next
// one.
int switchOn(Channel &channel)
{
    const Lock lock(channel.hTmiosMutex);
    if (!chip().setTermios(channel, channel.termios))
        return ZEL_FAIL("I2C2UART set termios failed !");
    // Ahead of the interrupts, or the worker would pass over the first bytes.
    channel.isOpen = true;
    // A failed enable closes the channel again, and write() then refuses bytes.
    channel.isOpen = chip().enable(channel);
    return channel.isOpen ? 0 : -1;
}

int I2C2UART_open(DeviceFile file)
{
    auto &channel = file.userData<Channel>();
    // serviceChannel() holds the same mutex, so the worker does not service this channel halfway
    // through the switch.
    const Lock lock(channel.mutex);
    const int result = channel.opens.open([&] { return switchOn(channel); });
    if (channel.opens.count() > 1)
        ZEL_ERROR("reCount:%d", channel.opens.count());
    return result;
}

int I2C2UART_release(DeviceFile file)
{
    auto &channel = file.userData<Channel>();
    const Lock lock(channel.mutex);
    ZEL_INFO("I2C2UART_release chn %d", channel.index);
    if (channel.opens.release()) {
        // Cleared before the chip is disabled: writers do not hold channel.mutex, and from here on
        // requireOpen() turns them away. It stays cleared if disable() fails.
        channel.isOpen = false;
        if (!chip().disable(channel))
            return -1;
    }
    ZEL_INFO("I2C2UART_release ok!");
    return 0;
}

int getTermios(const Channel &channel, UserPtr argument)
{
    const Lock lock(channel.hTmiosMutex);
    return argument.write(channel.termios) ? 0 : ZEL_FAIL("Failed to get termios!");
}

int setTermios(Channel &channel, UserPtr argument)
{
    I2C2UartTermios termios;
    if (argument.isNull()) {
        ZEL_ERROR("The pI2C2UARTObj or pTermios is NULL");
    } else if (argument.read(termios)) {
        // Taken after the user's copy has arrived. The chip's setTermios() stores the settings
        // once it has succeeded, so getTermios() goes on giving the old ones after a failure.
        const Lock lock(channel.hTmiosMutex);
        if (chip().setTermios(channel, termios))
            return 0;
    }
    return ZEL_FAIL("Failed to set termios!");
}

int readReceived(Channel &channel, const IoctlArg &argument, I2C2UartXferReq &request)
{
    const Lock lock(channel.hRedaMutex);
    // The length shrinks to what the stage holds and then to what was waiting: a request for 100
    // with 5 bytes in the ring becomes 5, which is copied out and returned. An empty ring gives 0
    // at once; waiting is the job of ZEL_UART_WAIT.
    request.length = channel.received.pop(atMost(channel.readStage, request.length));
    if (argument.reply(request) != 0 ||
        !argument.at(request.buffer).writeBytes(atMost(channel.readStage, request.length)))
        return -1;
    return static_cast<int>(request.length);
}

int I2C2UART_preSendData(Channel &channel, const IoctlArg &argument, const I2C2UartXferReq &request)
{
    const Lock lock(channel.hWriteMutex);
    const MutableBytes bytes = atMost(channel.writeStage, request.length);
    if (!argument.at(request.buffer).readBytes(bytes))
        return -1;

    // sendQueued() counts into this field from the worker too, so bytes of this request that the
    // worker sends are included.
    channel.sentCount = 0;
    const u32 queued = channel.toSend.push(bytes);
    const bool chipTookAll = sendQueued(channel);
    const u32 sent = channel.sentCount;
    if (chipTookAll && sent < queued) {  // a flush came between
        ZEL_ERROR("pop data fail !");
        ZEL_ERROR("I2C2UART_preSendData send data fail!");
    }
    // Part of a request counts as success. If the chip refuses the 4th of 10 bytes, sendQueued()
    // drops the rest and the result is 3; if it refuses the first, the result is -1.
    return chipTookAll || sent > 0 ? static_cast<int>(sent) : -1;
}

int waitForData(const Channel &channel, s32 timeoutMs)
{
    const Deadline deadline(timeoutMs);
    // A wake-up need not mean data, since receive() wakes the queue even when it read nothing. So
    // each round counts again and waits for the remaining time only. The count comes before the
    // time check, which lets waiting bytes win over an expired timeout.
    while (true) {
        if (const u32 count = channel.received.count(); count > 0) {
            channel.hReadWait.wake();  // a wait takes the wake-up, which others may need too
            return static_cast<int>(count);
        }
        const u32 remainingMs = timeoutMs == ZEL_UART_WAIT_FOREVER ? JOQ_FOREVER : deadline.remainingMs();
        if (remainingMs == 0)
            return 0;
        if (channel.hReadWait.waitInterruptible(remainingMs) == WaitResult::Interrupted)
            return -1;
    }
}

int I2C2UART_ioctl(DeviceFile file, u32 command, UserPtr address)
{
    using Request = I2C2UartXferReq;
    auto &channel = file.userData<Channel>();
    const IoctlArg argument(address, kCopyErrors);

    switch (command) {
    case ZEL_UART_GET_TERMIOS:
        return getTermios(channel, address);
    case ZEL_UART_SET_TERMIOS:
        return setTermios(channel, address);
    case ZEL_UART_READ:
        return argument.in<Request>([&](Request &request) { return readReceived(channel, argument, request); });
    case ZEL_UART_WRITE:
        return argument.in<Request>([&](Request &request) { return I2C2UART_preSendData(channel, argument, request); });
    case ZEL_UART_WAIT:
        return argument.in<Request>([&](Request &request) { return waitForData(channel, request.timeoutMs); });
    case ZEL_UART_FLUSH:
        return flushBoth(channel) ? 0 : -1;
    case ZEL_UART_FLUSH_INPUT:
        return I2C2UART_flushInBuf(channel) ? 0 : -1;
    case ZEL_UART_FLUSH_OUTPUT:
        return I2C2UART_flushOutBuf(channel) ? 0 : -1;
    // Accepted without effect, so a caller that sends them gets no error.
    case ZEL_UART_IGNORED_05:
    case ZEL_UART_IGNORED_76:
    case ZEL_UART_IGNORED_77:
    case ZEL_UART_IGNORED_78:
        return 0;
    default:
        return ZEL_FAIL("The cmd  is invalid");
    }
}

constexpr DeviceOps kDeviceOps{.open = I2C2UART_open, .release = I2C2UART_release, .ioctl = I2C2UART_ioctl};

int createLocks(Channel &channel)
{
    if (!channel.received.create() || !channel.toSend.create() || !channel.mutex.create())
        return ZEL_FAIL("Create I2C2UART mutex failed !");
    if (!channel.hTmiosMutex.create())
        return ZEL_FAIL("Create I2C2UART hTmiosMutex failed !");
    if (!channel.hWriteMutex.create() || !channel.sendMutex.create())
        return ZEL_FAIL("Create I2C2UART hWriteMutex failed !");
    if (!channel.hRedaMutex.create())
        return ZEL_FAIL("Create I2C2UART hRedaMutex failed !");
    if (!channel.hReadWait.create())
        return ZEL_FAIL("Fail to create i2c2uart hReadWait!");
    return 0;
}

}  // namespace

int I2C2UART_init(Channel &channel, u32 index, const ZEL_I2C2UartChannelCfg &cfg)
{
    channel.index = index;
    channel.termios = cfg.termios;
    if (createLocks(channel) != 0)
        return -1;
    // Needs the locks just created. A failed reset is logged but does not stop the start.
    flushBoth(channel);

    char name[kNameSize];
    // Number 3 gives "zelUart3". The buffer has room for 8 characters after the prefix, and
    // snprintf cuts off more.
    snprintf(name, sizeof name, "zelUart%d", static_cast<int>(cfg.deviceNumber));
    ZEL_INFO("I2C2UART_init: dev name is %s", name);
    // Last, because an open may follow as soon as the device exists.
    return channel.device.create(name, kDeviceOps, &channel) ? 0 : ZEL_FAIL("Create I2C2UART dev failed !");
}

bool I2C2UART_flushInBuf(Channel &channel)
{
    // The chip goes first, so bytes that the worker moves into the ring during the reset are
    // cleared as well. The ring is emptied even if the reset fails.
    const bool reset = check(chip().resetReceiveFifo(channel), "clear read FIFO fail !");
    channel.received.clear();
    return reset;
}

bool sendQueued(Channel &channel)
{
    // A writer and the worker can both get here; the lock keeps their bytes in ring order. Popping
    // one byte at a time lets a flush take effect between two bytes.
    const Lock lock(channel.sendMutex);
    for (u8 byte = 0; channel.toSend.pop(mutableBytesOf(byte)) != 0; ++channel.sentCount) {
        if (!chip().write(channel, byte)) {
            channel.toSend.clear();
            return false;
        }
    }
    return true;
}

bool requireOpen(const Channel &channel, Site site)
{
    // Read once, so the log and the result agree even if the channel closes in between.
    const bool isOpen = channel.isOpen;
    if (!isOpen)
        ZEL_ERROR_AT(site, "refCount:%d", 0);
    return isOpen;
}

}  // namespace zel::bridge
