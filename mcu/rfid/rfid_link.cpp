// Requests to the RFID module, and what it sends unasked.
#include "mcu/rfid/rfid_link.h"

#include <algorithm>
#include <array>
#include <functional>
#include <tuple>

#include "lib/deadline.h"
#include "lib/list.h"
#include "lib/text.h"

namespace zel {
namespace {

constexpr u32 kTransferTimeoutMs = 1000;
constexpr u32 kRingSize = 128 * 1024;
constexpr u32 kPowerUpMs = 5;
constexpr u32 kBlockPauseMs = 1;  // in which the module lowers its pin after the last block
constexpr u32 kFailurePauseMs = 100;

constexpr u32 kReplyWaits = 3;
constexpr u32 kReplyTimeoutMs = 5000;
constexpr u32 kStatisticsTimeoutMs = 20000;
constexpr u32 kTagCountIndex = 2;

using Status = std::array<u8, 2>;
constexpr Status kParamDone{0, 0};
constexpr Status kUpgradeDone{1, 0};
constexpr Status kUpgradeRefused{1, 1};

Status statusOf(const RfidSpiFrame &reply) { return {reply.data[0], reply.data[1]}; }

int setParamResult(const RfidSpiFrame &reply)
{
    if (statusOf(reply) != kParamDone) {
        ZEL_WARN("set param recv ACK fail");
        return -1;
    }
    ZEL_INFO("set param recv ACK success");
    return 0;
}

int readParamResult(const RfidSpiFrame &reply, MutableBytes answer)
{
    if (statusOf(reply) != kParamDone) {
        ZEL_WARN("read param, recv ACK fail");
        return -1;
    }
    ZEL_INFO("read param, recv ACK success");
    std::ranges::copy(atMost(bytesOf(reply), answer.size()), answer.begin());
    return 0;
}

std::optional<int> upgradeResult(const RfidSpiFrame &reply)
{
    if (statusOf(reply) == kUpgradeRefused)
        return ZEL_FAIL("upgrade recv ack fail");
    return statusOf(reply) == kUpgradeDone ? std::optional(0) : std::nullopt;
}

}  // namespace

// ---- Opening ----

RfidLink::RfidLink() : spi_(kTransferTimeoutMs) {}

int RfidLink::release()
{
    // Each goes whatever became of the one before: the interrupt with the thread that it wakes, then what they use.
    const std::array released{interrupt_.release(), thread_.release(),    receiveWait_.release(),
                              replyWait_.release(), dataReady_.release(), power_.release(),
                              spi_.release(),       ringMutex_.release(), requestMutex_.release()};
    return std::ranges::all_of(released, std::identity{}) ? 0 : -1;
}

int RfidLink::RFIDSPI_open(const McuInterfaceCfg &cfg)
{
    if (!requestMutex_.create() || !ringMutex_.create())
        return ZEL_FAIL("Fail to create mutex!");
    if (RFIDSPI_busInit(cfg.spi) != 0)
        return ZEL_FAIL("RFIDSPI_busInit failed !");
    if (!receiveWait_.create())
        return ZEL_FAIL("Create rfid spi thr kWait failed !");
    if (!replyWait_.create())
        return ZEL_FAIL("Create rfid spi write kWait failed !");
    return RFIDSPI_gpioIntInit(cfg) == 0 ? 0 : ZEL_FAIL("RFIDSPI_gpioIntInit failed !");
}

int RfidLink::RFIDSPI_busInit(const McuSpiCfg &cfg)
{
    return spi_.create(cfg) ? 0 : ZEL_FAIL("Fail to init spiBus1 device%d", cfg.cs);
}

int RfidLink::RFIDSPI_gpioIntInit(const McuInterfaceCfg &cfg)
{
    if (!ring_.allocate(kRingSize))
        return ZEL_FAIL("ERROR: malloc buffer fail");
    if (const Gpio power(cfg.powerGpio); power.present()) {
        if (!power_.claimOutput(power))
            return ZEL_FAIL("Fail to Get pin");
        power_.set(cfg.powerLevel);
    }
    JOQ_msleep(kPowerUpMs);

    const Gpio dataReady(cfg.spi.dataReadyGpio);
    if (!dataReady.present() || !dataReady_.claimInput(dataReady))
        return ZEL_FAIL("Fail to Get pin");
    if (!interrupt_.attach(dataReady, VEM_TRIGGER_RISING, callback<&RfidLink::RFIDSPI_IntCallBack>(*this)) ||
        !interrupt_.enable())
        return ZEL_FAIL("VEM_gpioRegInt failed");

    const Priority middle{JOQ_SCHED_NORMAL, (Priority::lowest().value + Priority::highest().value) / 2};
    if (!thread_.start("zelRfidRecv", callback<&RfidLink::RFIDSPI_recvDataThead>(*this), middle))
        return ZEL_FAIL("Fail to create mcu spi thread!");
    ZEL_INFO("rfidSpi init OK!");
    return 0;
}

// ---- What comes unasked ----

void RfidLink::RFIDSPI_writeDataToBuf(const RfidSpiFrame &block)
{
    const Lock lock(ringMutex_);
    if (ring_.room() == 0) {
        ZEL_WARN("ring Buf is full, clear ring buff. ");
        ring_.clear();
    }
    std::ignore = ring_.put(atMost(bytesOf(block), ring_.room()));
}

int RfidLink::RFIDSPI_read(u32, MutableBytes bytes)
{
    const Lock lock(ringMutex_);
    if (ring_.empty())
        ZEL_WARN("ringBuf is empty, return");
    return ring_.take(bytes);
}

bool RfidLink::receiveBlock()
{
    const Lock lock(requestMutex_);
    if (!hasData())  // a request was quicker
        return true;
    if (!spi_.receive(mutableBytesOf(block_)))
        return false;
    RFIDSPI_writeDataToBuf(block_);
    return true;
}

void RfidLink::RFIDSPI_recvDataThead()
{
    while (!JOQ_thrShouldStop()) {
        if (!hasData()) {
            std::ignore = receiveWait_.wait();
        } else if (receiveBlock()) {
            JOQ_msleep(kBlockPauseMs);
        } else {
            ZEL_ERROR("Fail to recv!");
            JOQ_msleep(kFailurePauseMs);
        }
    }
}

// ---- Requests ----

RfidLink::Request::Request(RfidLink &link) : link_(link), lock_(link.requestMutex_) { link_.replyPending_ = true; }

// Blocks that wait behind the reply bring no further edge, so the thread has to look.
RfidLink::Request::~Request()
{
    link_.replyPending_ = false;
    link_.receiveWait_.wake();
}

int RfidLink::Request::awaitData(u32 timeoutMs)
{
    link_.replyWait_.forgetWakeUp();
    const WaitResult result = link_.hasData() ? WaitResult::Woken : link_.replyWait_.wait(timeoutMs);
    if (result == WaitResult::TimedOut)
        return ZEL_FAIL("RFID spi timeout");
    return result == WaitResult::Woken ? 0 : ZEL_FAIL("JOQ_kWaitPendTimeout is error");
}

// Waits for the pin, and reads until `handle` has a result. Nothing when the pin falls or the time is over first.
std::optional<int> RfidLink::Request::readBlocks(u32 timeoutMs, auto handle)
{
    if (awaitData(timeoutMs) != 0)
        return -1;
    for (const Deadline deadline(timeoutMs); link_.hasData() && !deadline.passed(); JOQ_msleep(kBlockPauseMs)) {
        if (!link_.spi_.receive(mutableBytesOf(link_.block_)))
            return ZEL_FAIL("Fail to recv!");
        if (const std::optional<int> result = handle(link_.block_))
            return result;
    }
    return std::nullopt;
}

// Nothing when the block does not end the exchange. Only the version and upgrade replies have their CRC tested.
std::optional<int> RfidLink::Request::handleReply(const RfidSpiFrame &reply, MutableBytes frame, std::span<char> text)
{
    if (!reply.isFrame()) {
        ZEL_INFO("RFIDSPI_transfer error: %x %x", reply.start[0], reply.start[1]);
        return std::nullopt;
    }
    switch (reply.command) {
    case RfidCommand::SetParamAck:
        return setParamResult(reply);
    case RfidCommand::ReadParamAck:
        return readParamResult(reply, frame);
    case RfidCommand::ModeSet:
        ZEL_INFO("mode set success");
        return 0;
    case RfidCommand::VersionReply:
        if (!reply.crcHolds())
            return ZEL_FAIL("data crc fail");
        if (!text.empty())
            storeText(text, textOf(reply.payload()));
        link_.address_ = reply.address;
        return 0;
    case RfidCommand::UpgradeAck:
        return reply.crcHolds() ? upgradeResult(reply) : ZEL_FAIL("data crc fail");
    default:
        link_.RFIDSPI_writeDataToBuf(reply);
        return std::nullopt;
    }
}

int RfidLink::Request::RFIDSPI_transfer(MutableBytes frame, std::span<char> text)
{
    if (!link_.spi_.send(frame))
        return ZEL_FAIL("Fail to send data!");
    const auto handle = [&](const RfidSpiFrame &reply) { return handleReply(reply, frame, text); };
    for (u32 waits = 0; waits < kReplyWaits; ++waits) {
        if (const std::optional<int> result = readBlocks(kReplyTimeoutMs, handle))
            return *result;
    }
    ZEL_WARN("recv ACK timeout");
    return -1;
}

int RfidLink::Request::send(RfidCommand command, const RfidAddress &to, Bytes data, std::span<char> text)
{
    return RFIDSPI_transfer(link_.request_.build(command, to, data), text);
}

std::optional<u32> RfidLink::Request::countTags()
{
    u32 tags = 0;
    const std::optional<int> failure = readBlocks(kStatisticsTimeoutMs, [&](const RfidSpiFrame &block) {
        if (block.isFrame() && block.command == RfidCommand::StatisticsReply)
            tags += block.data[kTagCountIndex];
        return std::optional<int>();
    });
    return failure ? std::nullopt : std::optional(tags);
}

}  // namespace zel
