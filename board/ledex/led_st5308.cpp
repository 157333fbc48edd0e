// The ST5308's frames, and the thread that restores its LEDs when it has restarted.
#include "board/ledex/led_st5308.h"

#include <numeric>

namespace zel {
namespace {

constexpr u8 kMark = 0x66;
constexpr u8 kCommandHealth = 0;  // these two are also the registers that hold their replies
constexpr u8 kCommandStatus = 1;
constexpr u8 kCommandSetLed = 2;
constexpr u8 kStatusEnd = 0x69;
constexpr u8 kEventRestarted = 8;
constexpr u32 kFrameOverhead = 4;  // the bytes that take none of the chip's free space

constexpr u32 kFrameTimeoutMs = 10000;
constexpr u32 kRegisterTimeoutMs = 1500;
constexpr u32 kReplyTimeoutMs = 2000;
constexpr u32 kStatusDelayMs = 20;
constexpr u32 kHealthPeriodMs = 5000;
constexpr u32 kAttempts = 3;

constexpr LedStateExParam kGreeting{.state = ZEL_LED_EX_ROTATE, .colour = 0xFF0000};

constexpr const char *kSend = "LED_unSocI2cSet";
constexpr const char *kThread = "LED_i2cThread";

struct Frame {
    u8 mark, length, command, state, red, green, blue, timeHigh, timeLow, parameter, sum;
};

struct StatusReply {
    u8 mark, acknowledge, command, reserved, end;
};

struct HealthReply {
    u8 mark, reserved, command, event, alive, freeSpace, sum;
};

// Of all bytes but the last.
u8 sumOf(const Record auto &message)
{
    const Bytes bytes = bytesOf(message);
    return std::accumulate(bytes.begin(), bytes.end() - 1, 0);
}

Frame frameOf(const LedStateExParam &request)
{
    const bool blinks = request.state == ZEL_LED_EX_BLINK;
    const u32 time = blinks ? request.periodMs : request.cycleMs;
    const u32 parameter = blinks ? request.cycleMs : request.periodMs;
    Frame frame{
        .mark = kMark,
        .length = sizeof(Frame),
        .command = kCommandSetLed,
        .state = byteOf(request.state, 0),
        .red = redOf(request.colour),
        .green = greenOf(request.colour),
        .blue = blueOf(request.colour),
        .timeHigh = byteOf(time, 1),
        .timeLow = byteOf(time, 0),
        .parameter = blinks || request.state == ZEL_LED_EX_ROTATE ? byteOf(parameter, 0) : u8{0},
    };
    frame.sum = sumOf(frame);
    return frame;
}

bool isAcknowledged(const StatusReply &status)
{
    return status.mark == kMark && status.command == kCommandStatus && status.end == kStatusEnd &&
           status.acknowledge == 1;
}

}  // namespace

bool St5308::read(u8 reg, MutableBytes reply, u32 attempt) const
{
    if (device_.transfer(i2cWrite(bytesOf(reg), kRegisterTimeoutMs), i2cRead(reply, kReplyTimeoutMs)))
        return true;
    ZEL_ERROR_AT("LED_i2cRead", "Fail to read");
    ZEL_ERROR_AT("LED_i2cRead", "Remain %d times!", kAttempts - 1 - attempt);
    return false;
}

// Under the mutex. False when the chip did not acknowledge the request.
bool St5308::send(const LedStateExParam &request)
{
    if (request.state > ZEL_LED_EX_SEQUENCE) {
        ZEL_INFO("This type is not right!");
        return true;
    }
    if (freeSpace_ + kFrameOverhead < sizeof(Frame)) {
        ZEL_ERROR_AT(kSend, "The data len is too large!");
        return false;
    }

    const Frame frame = frameOf(request);
    if (!device_.transfer(i2cWrite(bytesOf(frame), kFrameTimeoutMs))) {
        ZEL_ERROR_AT("LED_i2cWrite", "Fail to write");
        ZEL_ERROR_AT(kSend, "LED_i2cWrite is fail!");
        return false;
    }
    for (u32 attempt = 0; attempt < kAttempts; ++attempt) {
        JOQ_msleep(kStatusDelayMs);
        StatusReply status{};
        if (read(kCommandStatus, mutableBytesOf(status), attempt) && isAcknowledged(status)) {
            saved_ = request;
            return true;
        }
    }
    ZEL_ERROR_AT(kSend, "Get the status is fail!");
    return false;
}

bool St5308::set(LedExState &, const LedStateExParam &request)
{
    ZEL_INFO("LED_setStateEx LED_SET_I2C!");
    const Lock lock(mutex_);
    return send(request);
}

St5308::Health St5308::readHealth(u32 attempt)
{
    const Lock lock(mutex_);
    HealthReply reply{};
    if (!read(kCommandHealth, mutableBytesOf(reply), attempt))
        return Health::Silent;
    if (reply.mark != kMark || reply.sum != sumOf(reply) || reply.command != kCommandHealth || reply.alive != 1)
        return Health::Garbled;
    freeSpace_ = reply.freeSpace;
    // A chip that missed a question may have been restarting.
    return reply.event == kEventRestarted || attempt > 0 ? Health::Restarted : Health::Well;
}

// False when the chip gave no valid reply.
bool St5308::checkHealth()
{
    Health health = Health::Well;
    for (u32 attempt = 0; attempt < kAttempts; ++attempt) {
        if (health == Health::Silent)
            JOQ_msleep(kHealthPeriodMs);
        health = JOQ_thrShouldStop() ? Health::Well : readHealth(attempt);
        if (health == Health::Well)
            return true;
        if (health == Health::Restarted) {
            ZEL_WARN_AT(kThread, "ST5308 reboot is success, Reset status!");
            const Lock lock(mutex_);
            (void)send(saved_);  // a failure is logged
            return true;
        }
    }
    return false;
}

void St5308::supervise()
{
    while (!JOQ_thrShouldStop()) {
        if (!checkHealth())
            return ZEL_ERROR_AT(kThread, "ST5308 is Die!");
        JOQ_msleep(kHealthPeriodMs);
    }
}

int St5308::start(const LedExList &list, const ZEL_LedI2cCfg &cfg)
{
    if (!mutex_.create())
        return ZEL_FAIL("JOQ_mutexCreate is fail!");
    if (createLedI2cDevice(device_, cfg) != 0)
        return -1;

    // Sent from here, the greeting cannot overtake the initial states.
    for (const LedExState &led : list.leds) {
        const Lock lock(mutex_);
        if (led.way == this)
            (void)send(kGreeting);  // a failure is logged
    }
    if (!thread_.start(kThread, callback<&St5308::supervise>(*this)))
        return ZEL_FAIL("Fail to create led check thread!");
    return 0;
}

}  // namespace zel
