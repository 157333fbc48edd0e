// A two-phase stepper motor behind four pins, stepped by a hardware timer while its caller sleeps.
#include "optics/motor/stepper.h"

#include <algorithm>

namespace zel {
namespace {

constexpr u32 kMaxPinsPerBank = 32;
constexpr int kStepFailed = -1;

constexpr u8 kPin0 = 1 << 0, kPin1 = 1 << 1, kPin2 = 1 << 2, kPin3 = 1 << 3;

// Pins 0 and 1 are the ends of one winding, pins 2 and 3 those of the other.
constexpr u8 kFullSteps[] = {kPin0 | kPin3, kPin0 | kPin2, kPin1 | kPin2, kPin1 | kPin3};
constexpr u8 kHalfSteps[] = {kPin0, kPin0 | kPin3, kPin3, kPin1 | kPin3, kPin1, kPin1 | kPin2, kPin2, kPin0 | kPin2};

// The register that all the pins share, or 0. The bits are the platform's, so a wrong bank size reaches no other pin.
uintptr_t findBank(std::span<const Pin> pins, u32 pinsPerBank, std::span<u32> masks)
{
    if (pinsPerBank > kMaxPinsPerBank)
        return 0;

    uintptr_t shared = 0;
    for (u32 i = 0; i < pins.size(); ++i) {
        uintptr_t own = 0;
        u32 bit = 0;
        if (VEM_gpioGetDataRegAndIndex(pins[i].pin(), &own, &bit) != 0 || (i > 0 && own != shared) ||
            pins[i].pin() / pinsPerBank != pins[0].pin() / pinsPerBank)
            return 0;
        shared = own;
        masks[i] = 1U << bit;
    }
    return shared;
}

}  // namespace

Stepper::Stepper(Sequence sequence)
    : phases_(sequence == Sequence::FullSteps ? std::span<const u8>(kFullSteps) : std::span<const u8>(kHalfSteps))
{}

bool Stepper::createTimer(u32 timerId, Site site)
{
    if (timer_.create(timerId, callback<&Stepper::onTimer>(*this)))
        return true;
    ZEL_BARE_ERROR("Fail to create Timer! ");
    ZEL_ERROR_AT(site, "Fail to init timer!");
    return false;
}

bool Stepper::useBankRegister(u32 pinsPerBank, Site site)
{
    if (!std::ranges::all_of(pins_, &Pin::present)) {
        ZEL_ERROR_AT(site, "Fail to init truth table!");
        return false;
    }
    bankRegister_ = findBank(pins_, pinsPerBank == 0 ? kMaxPinsPerBank : pinsPerBank, bankMasks_);
    if (!bankRegister_)
        ZEL_ERROR_AT(site, "Fail to get Addr of Gpio Bank!");
    return bankRegister_ != 0;
}

bool Stepper::release()
{
    bool released = timer_.release();
    for (Pin &pin : pins_)
        released &= pin.release();
    return ended_.release() && released;
}

bool Stepper::step(StepDirection direction)
{
    phase_ = (phase_ + (direction == StepDirection::Forward ? 1 : phases_.size() - 1)) % phases_.size();

    u32 high = 0;
    u32 low = 0;
    for (u32 i = 0; i < kPinCount; ++i) {
        const u32 level = phases_[phase_] >> i & 1;
        if (bankRegister_)
            (level ? high : low) |= bankMasks_[i];
        else
            pins_[i].set(level);
    }
    return !bankRegister_ || VEM_gpioUpdateDataReg(bankRegister_, high, ~low) == 0;
}

void Stepper::finish(int result)
{
    running_ = false;
    result_ = result;
    timer_.stop();
    ended_.wake();
}

void Stepper::onTimer()
{
    const Lock lock(lock_);
    // Stopping the timer does not wait for a tick that another CPU has begun.
    if (!running_)
        return;

    if (left_.steps <= 0)
        finish(0);
    else if (step(left_.direction))
        --left_.steps;
    else
        finish(kStepFailed);
}

s32 Stepper::plan(StepperMove move)
{
    const Lock lock(lock_);
    return std::exchange(left_, move).steps;
}

s32 Stepper::remainingSteps() const
{
    const Lock lock(lock_);
    return left_.steps;
}

int Stepper::run(u32 periodUs, u32 timeoutMs)
{
    ended_.forgetWakeUp();
    {
        const Lock lock(lock_);
        running_ = true;
    }
    const int waited = timer_.start(periodUs) ? JOQ_kWaitPendTimeout(ended_.get(), timeoutMs) : kStepFailed;

    const Lock lock(lock_);
    if (running_)
        finish(waited);
    return result_;
}

void Stepper::runBusy(StepperMove move, u32 periodUs)
{
    for (s32 i = 0; i < move.steps; ++i) {
        {
            const Lock lock(lock_);
            step(move.direction);
        }
        JOQ_udelay(periodUs);
    }
}

void Stepper::park(u32 level) const
{
    for (const Pin &pin : pins_)
        pin.set(level);
}

}  // namespace zel
