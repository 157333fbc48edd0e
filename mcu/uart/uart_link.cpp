// Frames on the serial link: the receive thread, and the exchange that waits for what it brings.
#include "mcu/uart/uart_link.h"

#include "lib/deadline.h"
#include "lib/list.h"

namespace zel {

constinit ModuleState<McuUartLink> gMcuUartModule;

namespace {

using enum McuCommand;

constexpr McuCommand kAnsweredOnlyHere[] = {ReadLinkState, SlowQuery, ReadAdc};

constexpr u32 kFrameSize = 32;
constexpr u32 kMaxBodySize = kFrameSize - McuCmdFrame::kHeadSize - McuCmdFrame::kTailSize;
constexpr u32 kReadTimeoutMs = 100;
constexpr u32 kReceiverLagMs = kReadTimeoutMs + 20;  // until it has seen a frame that is there
constexpr u32 kUploadPauseMs = 1000;
constexpr u32 kReplyTimeoutMs = 1000;
constexpr u32 kSlowReplyTimeoutMs = 10000;
constexpr u32 kTalkBoundFactor = 2;  // times the time-out, or a microcontroller that kept talking would hold the class
constexpr u32 kBlockAnswerTimeoutMs = 10;
constexpr u32 kBlockAnswerTries = 100;

void showReading(u8 reply, const GenericMcu::Readings &readings)
{
    switch (reply) {
    case replyTo(ReadTemperature):
        return ZEL_INFO("mcu temperature:%d", readings.temperature);
    case replyTo(ReadAlarm):
        return ZEL_INFO("read mcu alarmInput:0x%02x", readings.alarms);
    case replyTo(ReadLinkState):
        return ZEL_INFO("read mcu linkState:0x%02x", readings.linkState);
    case replyTo(ReadAdc):
        return ZEL_INFO("read mcu adc value: %d", readings.adcValue);
    default:
        return;
    }
}

}  // namespace

int McuUartLink::createQueues(Site site)
{
    if (!hAckMsgFreeQue.create(kReplyRecords))
        return ZEL_FAIL_AT(site, "Fail to create hAckMsgFreeQue!");
    if (!hAckMsgDataQue.create(kReplyRecords))
        return ZEL_FAIL_AT(site, "Fail to create hAckMsgDataQue!");
    for (MCUUART_AckMsgItem &record : records_) {
        if (!hAckMsgFreeQue.put(&record))
            return ZEL_FAIL_AT(site, "Fail to put queue!");
    }
    return 0;
}

// ---- Receiving ----

// What follows a start byte.
int McuUartLink::receiveFrame(Site site)
{
    std::array<u8, kFrameSize> storage{McuCmdFrame::kStart};
    const MutableBytes frame(storage);
    if (port.MCUUART_Read(frame.subspan(1, McuCmdFrame::kHeadSize - 1), kReadTimeoutMs) != 0)
        return ZEL_FAIL_AT(site, "read data len error");
    const u32 bodySize = McuCmdFrame::bodySizeOf(frame);
    if (bodySize == 0 || bodySize > kMaxBodySize)
        return ZEL_FAIL_AT(site, "read data len = %d error", bodySize);

    const MutableBytes body = frame.subspan(McuCmdFrame::kHeadSize, bodySize);
    const MutableBytes tail = frame.subspan(McuCmdFrame::kHeadSize + bodySize, McuCmdFrame::kTailSize);
    if (port.MCUUART_Read(body, kReadTimeoutMs) != 0)
        return ZEL_FAIL_AT(site, "read data error");
    if (port.MCUUART_Read(tail, kReadTimeoutMs) != 0)
        return ZEL_FAIL_AT(site, "read tail error");
    if (tail[0] != byteSum(frame.first(McuCmdFrame::kHeadSize + bodySize)) || tail[1] != McuCmdFrame::kEnd)
        return ZEL_FAIL_AT(site, "check error");

    MCUUART_AckMsgItem *record = hAckMsgFreeQue.take().value_or(nullptr);
    if (!record)
        return ZEL_FAIL_AT(site, "JOQ_queGet hAckMsgFreeQue fail");
    *record = {.command = body[0], .count = bodySize - 1};
    std::ranges::copy(body.subspan(1), record->values.begin());
    return hAckMsgDataQue.put(record) ? 0 : -1;
}

void McuUartLink::MCUUART_recvThr()
{
    while (!JOQ_thrShouldStop()) {
        if (upgrading) {
            ZEL_INFO("updateing, forbid read data");
            JOQ_msleep(kUploadPauseMs);
            continue;
        }
        const Lock lock(receiveMutex);
        u8 byte = 0;
        const int result = port.MCUUART_Read(mutableBytesOf(byte), kReadTimeoutMs);
        if (result == 0 && byte == McuCmdFrame::kStart)
            receiveFrame();
        else if (result != 0 && result != McuUartPort::kTimedOut)
            JOQ_msleep(kReadTimeoutMs);  // a broken line fails at once, and again
    }
}

// ---- Asking ----

// A reply does not say which request it is for, so one that came too late must be gone before the next is written.
void McuUartLink::forgetReplies()
{
    if (std::exchange(replyOverdue_, false))
        JOQ_msleep(kReceiverLagMs);
    for (u32 left = hAckMsgDataQue.count(); left > 0; --left) {
        if (const auto record = hAckMsgDataQue.take())
            static_cast<void>(hAckMsgFreeQue.put(*record));  // it has room for every record
    }
}

int McuUartLink::awaitReply(McuCommand command, Replies replies, Site site)
{
    // Each reply to another command starts the wait again, but none runs past the bound.
    const u32 timeoutMs = command == SlowQuery ? kSlowReplyTimeoutMs : kReplyTimeoutMs;
    const Deadline bound(timeoutMs * kTalkBoundFactor);
    int error = JOQ_TIMED_OUT;  // the queue's, which a stop of the calling thread makes another
    for (u32 waitMs = timeoutMs; waitMs > 0;) {
        MCUUART_AckMsgItem *record = nullptr;
        error = hAckMsgDataQue.take(record, waitMs);
        if (error != 0)
            break;
        const MCUUART_AckMsgItem reply = *record;
        static_cast<void>(hAckMsgFreeQue.put(record));
        if (reply.command == replyTo(command))
            return MCUUART_checkCmd(reply, replies);
        error = JOQ_TIMED_OUT;
        // A stop ends the bound at once; the queue's next wait then gives the stop's error.
        waitMs = JOQ_thrShouldStop() ? 1 : std::min(timeoutMs, bound.remainingMs());
    }
    replyOverdue_ = true;
    ZEL_ERROR_AT(site, "JOQ_queGet hAckMsgDataQue fail");
    return error;
}

int McuUartLink::MCUUART_sendCmd(const McuCmdFrame &request, Replies replies)
{
    const bool answered = isAnswered(request.command()) || contains(kAnsweredOnlyHere, request.command());
    if (answered) {
        if (!hAckMsgDataQue)
            return -1;
        forgetReplies();
    }
    if (port.MCUUART_Write(request.bytes()) != 0)
        return ZEL_FAIL("Fail to write");
    return answered ? awaitReply(request.command(), replies) : 0;
}

// Major and minor, then perhaps a patch level, then perhaps a type.
int McuUartLink::fileVersion(const MCUUART_AckMsgItem &reply, Site site)
{
    const auto &values = reply.values;
    if (reply.count < 2 || reply.count > readings_.version.size())
        return ZEL_FAIL_AT(site, "mcu ver format error");
    if (reply.count == 2)
        ZEL_INFO("mcu ver:%d.%d", values[0], values[1]);
    else
        ZEL_INFO("mcu ver:%d.%d.%d", values[0], values[1], values[2]);
    if (reply.count == readings_.version.size())
        ZEL_INFO("mcu type:%d", values[3]);

    const Lock lock(hLock);
    std::copy_n(values.begin(), readings_.version.size(), readings_.version.begin());
    return 0;
}

int McuUartLink::MCUUART_checkCmd(const MCUUART_AckMsgItem &reply, Replies replies)
{
    if (reply.command == replyTo(ReadVersion))
        return fileVersion(reply);

    if (reply.command == replyTo(ReadLinkState)) {
        const Lock lock(hLock);
        readings_.linkState = reply.values[0];
    } else if (reply.command == replyTo(ReadAdc)) {
        const Lock lock(hLock);
        readings_.adcValue = loadLe32(reply.values);
    } else {
        fileCommonReply(reply.command, reply.values);
    }
    if (replies == Replies::Shown)
        showReading(reply.command, readings());
    return 0;
}

// ---- Firmware ----

int McuUartLink::sendBlock(Bytes block)
{
    port.dropInput();  // or the late answer to an earlier block would count for this one
    if (const int result = port.MCUUART_Write(block); result != 0) {
        ZEL_ERROR("fail to write");
        return result;
    }

    u8 answer = 0;
    int result = McuUartPort::kTimedOut;
    for (u32 tries = 0; tries < kBlockAnswerTries && result == McuUartPort::kTimedOut; ++tries)
        result = port.MCUUART_Read(mutableBytesOf(answer), kBlockAnswerTimeoutMs);
    if (result == McuUartPort::kTimedOut || (result == 0 && answer == XmodemBlock::kAccepted))
        return result;
    return ZEL_FAIL("fail to read ack");
}

}  // namespace zel
