// The sampling engine of the six-axis chips: reads both sensors at every trigger and keeps the latest samples.
#pragma once

#include <zel/imu.h>

#include <atomic>

#include "lib/gpio.h"
#include "lib/logged_registers.h"
#include "lib/sync.h"
#include "lib/thread.h"
#include "lib/timer.h"

namespace zel {

// Where a chip keeps its samples, each of three words.
struct ImuDataLayout {
    u8 gyroReg;
    u8 accelReg;
    u16 (*loadWord)(Bytes bytes);
    bool logsGyroFailure;
};

// Each call that can fail logs why.
class ImuSampler : Immovable {
public:
    [[nodiscard]] bool create(const ZEL_ImuPortCfg &cfg, const ImuDataLayout &layout, Site site = {});

    // One of the two, once the chip is set up. The handler calls trigger().
    [[nodiscard]] bool startOnPin(Gpio gpio, Callback handler, Site site = {});
    [[nodiscard]] bool startOnTimer(u32 periodMs, Site site = {});

    void trigger();
    void maskPin(bool masked) const { masked ? interrupt_.disable() : interrupt_.enable(); }
    void stop() { stopped_ = true; }  // for good; the samples stay

    // Waits for the ring's first fill, and does not empty it. One reader at a time.
    [[nodiscard]] int readRaw(ImuRawData &raw) const;

    [[nodiscard]] const LoggedRegisters &regs() const { return regs_; }
    [[nodiscard]] u32 triggerCount() const { return triggerCount_; }

private:
    struct Reading {
        ImuSample gyro;
        ImuSample accel;
    };

    void serveTriggers();
    void sample();
    [[nodiscard]] bool readAxes(u8 reg, ImuSample &sample) const;
    void store(const Reading &reading);

    ImuDataLayout layout_{};
    std::atomic<u32> triggerCount_{0};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> full_{false};
    WaitObject filled_;
    WaitObject triggered_;

    Mutex mutex_;  // guards the ring and its index
    std::array<Reading, ZEL_IMU_KEPT_SAMPLES> ring_{};
    u32 oldest_ = 0;  // the next to be replaced

    // The triggers go first, then the thread that they wake, then the device that it reads.
    LoggedRegisters regs_;
    Thread worker_;
    Pin pin_;
    PinInterrupt interrupt_;
    Timer timer_;
};

}  // namespace zel
