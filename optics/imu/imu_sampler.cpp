// The sampling engine of the six-axis chips.
#include "optics/imu/imu_sampler.h"

namespace zel {
namespace {

constexpr u32 kFillTimeoutMs = 1000;
constexpr u32 kIntPinAttribute = 2;
constexpr u32 kMaxOverruns = 4;
constexpr u32 kOverrunPauseMs = 1;

}  // namespace

bool ImuSampler::create(const ZEL_ImuPortCfg &cfg, const ImuDataLayout &layout, Site site)
{
    layout_ = layout;
    // The chip holds a sample for as little as a millisecond, and no ordinary priority is sure of a turn in that time.
    const Priority priority = Priority::lowest(JOQ_SCHED_REALTIME);
    if (!filled_.create() || !triggered_.create())
        ZEL_ERROR_AT(site, "Fail to JOQ_kWaitCreate.");
    else if (!mutex_.create())
        ZEL_ERROR_AT(site, "Fail to create mutex.");
    else if (!worker_.start("zel_imu", callback<&ImuSampler::serveTriggers>(*this), priority))
        ZEL_ERROR_AT(site, "Fail to create RawRead kWorkque.");
    else
        return regs_.create(cfg.bus, cfg.address, site);
    return false;
}

bool ImuSampler::startOnPin(Gpio gpio, Callback handler, Site site)
{
    if (!gpio.present() || !pin_.claimInput(gpio, kIntPinAttribute))
        ZEL_ERROR_AT(site, "Fail to request intGio %d.", gpio.pin());
    else if (!interrupt_.attach(gpio, VEM_TRIGGER_FALLING, handler))
        ZEL_ERROR_AT(site, "Fail to request irq for intGio %d.", gpio.pin());
    else if (!interrupt_.enable())
        ZEL_ERROR_AT(site, "Fail to enable irq for intGio %d.", gpio.pin());
    else
        return true;
    return false;
}

bool ImuSampler::startOnTimer(u32 periodMs, Site site)
{
    if (!timer_.create(callback<&ImuSampler::trigger>(*this), JOQ_TIMER_PERIODIC, periodMs))
        ZEL_ERROR_AT(site, "Fail to create triger timer!");
    else if (!timer_.start())
        ZEL_ERROR_AT(site, "JOQ_timerStart timer failed !");
    else
        return true;
    return false;
}

void ImuSampler::trigger()
{
    ++triggerCount_;
    triggered_.wake();
}

// At a rate too high for the bus it pauses now and then, or its priority would keep everybody else off that bus.
void ImuSampler::serveTriggers()
{
    u32 overruns = 0;
    while (triggered_.wait() == WaitResult::Woken) {
        const u32 served = triggerCount_;
        sample();
        overruns = triggerCount_ == served ? 0 : overruns + 1;
        if (overruns == kMaxOverruns) {
            overruns = 0;
            JOQ_msleep(kOverrunPauseMs);
        }
    }
}

bool ImuSampler::readAxes(u8 reg, ImuSample &sample) const
{
    std::array<u8, sizeof(ImuSample)> bytes{};
    if (!regs_.read(reg, bytes))
        return false;
    const auto axis = [&](u32 index) -> s16 { return layout_.loadWord(Bytes(bytes).subspan(index * sizeof(s16))); };
    sample = {axis(0), axis(1), axis(2)};
    return true;
}

void ImuSampler::sample()
{
    if (stopped_)
        return;

    Reading reading{};
    if (!readAxes(layout_.gyroReg, reading.gyro)) {
        if (layout_.logsGyroFailure)
            ZEL_ERROR("read Gyro failed.");
        return;
    }
    if (!readAxes(layout_.accelReg, reading.accel)) {
        ZEL_ERROR("read Accel failed.");
        return;
    }
    store(reading);
}

void ImuSampler::store(const Reading &reading)
{
    const Lock lock(mutex_);
    ring_[oldest_] = reading;
    oldest_ = (oldest_ + 1) % ring_.size();
    if (oldest_ == 0 && !full_.exchange(true))
        filled_.wake();
}

int ImuSampler::readRaw(ImuRawData &raw) const
{
    if (raw.sensor != ZEL_IMU_GYRO && raw.sensor != ZEL_IMU_ACCEL)
        return -1;
    if (!full_ && filled_.wait(kFillTimeoutMs) != WaitResult::Woken)
        return -1;

    const bool gyro = raw.sensor == ZEL_IMU_GYRO;
    ImuSamples &reply = gyro ? raw.gyro : raw.accel;
    const Lock lock(mutex_);
    for (u32 i = 0; i < ring_.size(); ++i) {
        const Reading &reading = ring_[(oldest_ + i) % ring_.size()];
        reply.samples[i] = gyro ? reading.gyro : reading.accel;
    }
    raw.sampleCount = ring_.size();
    return 0;
}

}  // namespace zel
