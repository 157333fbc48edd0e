// A two-phase stepper motor behind four pins, stepped by a hardware timer while its caller sleeps.
#pragma once

#include "lib/gpio.h"
#include "lib/log.h"
#include "lib/sync.h"
#include "lib/timer.h"

namespace zel {

// Forward goes up the phase sequence.
enum class StepDirection { Backward, Forward };

constexpr StepDirection opposite(StepDirection direction)
{
    return direction == StepDirection::Forward ? StepDirection::Backward : StepDirection::Forward;
}

struct StepperMove {
    s32 steps;  // none when negative
    StepDirection direction;
};

// One move at a time; only plan() may be called from elsewhere meanwhile.
class Stepper : Immovable {
public:
    static constexpr u32 kPinCount = 4;
    enum class Sequence { FullSteps, HalfSteps };

    explicit Stepper(Sequence sequence);

    // ---- Setting up, in this order. The owner claims the pins. Those that take a site log their failure. ----

    [[nodiscard]] bool createWait() { return lock_.create() && ended_.create(); }
    [[nodiscard]] std::array<Pin, kPinCount> &pins() { return pins_; }
    [[nodiscard]] bool createTimer(u32 timerId, Site site = {});
    // From now on a step is one write of the pins' bank register. A bank size of 0 stands for 32.
    [[nodiscard]] bool useBankRegister(u32 pinsPerBank, Site site = {});
    bool release();

    // ---- Moving ----

    // Sets what is left to do, for the next run() or for the one under way. Returns the steps that were left before.
    s32 plan(StepperMove move);
    // 0 once the plan is done, else the negative error that cut it short. Either way no step follows.
    [[nodiscard]] int run(u32 periodUs, u32 timeoutMs);
    [[nodiscard]] s32 remainingSteps() const;

    // Without the timer: it keeps the CPU.
    void runBusy(StepperMove move, u32 periodUs);
    // All four alike, which leaves both windings without current.
    void park(u32 level) const;

private:
    void onTimer();
    // These run under the lock.
    bool step(StepDirection direction);
    void finish(int result);

    std::span<const u8> phases_;  // bit n is the level of pin n
    std::array<Pin, kPinCount> pins_;
    uintptr_t bankRegister_ = 0;
    std::array<u32, kPinCount> bankMasks_{};

    Spinlock lock_;  // the four below, and the pins during a step
    StepperMove left_{};
    u32 phase_ = 0;
    bool running_ = false;
    int result_ = 0;

    WaitObject ended_;
    HardwareTimer timer_;
};

}  // namespace zel
