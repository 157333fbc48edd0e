// A two-phase stepper motor behind an H-bridge for each winding, with light barriers on its way.
#include "tests/chips/stepper_motor.h"

namespace rig {
namespace {

// The rotor is too heavy to follow the patterns between two writes to single pins.
constexpr Duration kInertia = 300us;

// By the signs of the two windings' currents, plus one. The middle, without any, is not used.
constexpr int kFieldAngles[3][3] = {{3, 4, 5}, {2, 0, 6}, {1, 0, 7}};

}  // namespace

StepperMotor::StepperMotor(Steps kind, u32 firstPin, std::optional<u32> powerPin)
    : kind(kind), firstPin(firstPin), powerPin(powerPin), powered(!powerPin), angle(kind == Steps::Full ? 1 : 0)
{}

void StepperMotor::addBarrier(u32 pin, int edge, bool darkAbove)
{
    const Lock lock;
    barriers.push_back({pin, edge, darkAbove});
    shine();
}

void StepperMotor::moveTo(int place)
{
    const Lock lock;
    position = place;
    steps.clear();
    writes = 0;
    shine();
}

bool StepperMotor::hasCurrent() const { return powered && (levels[0] != levels[1] || levels[2] != levels[3]); }

std::string StepperMotor::sequence(size_t count) const
{
    std::string text;
    for (size_t i = 0; i < std::min(count, steps.size()); ++i)
        text += (i ? " " : "") + steps[i].levels;
    return text;
}

testing::AssertionResult StepperMotor::steppedEvery(Duration period, size_t count) const
{
    if (steps.size() != count)
        return testing::AssertionFailure() << steps.size() << " steps";
    // Pins that are written one by one change at different times within a step, so each step is held against the same
    // phase one turn earlier. The very first comes from rest, and changes other pins.
    const size_t turn = kind == Steps::Full ? 4 : 8;
    for (size_t i = turn + 1; i < count; ++i) {
        if (auto result = near(steps[i].time - steps[i - turn].time, turn * period, period / 20); !result)
            return result << " at step " << i;
    }
    return testing::AssertionSuccess();
}

void StepperMotor::onPin(const PinChange &change)
{
    // Changes reach the model in a bunch when the kernel was busy, so their own times say whether the rotor got there.
    if (swingStart && change.time - *swingStart >= kInertia)
        follow(*swingStart);

    if (change.pin == powerPin) {
        powered = change.level;
    } else if (change.pin >= firstPin && change.pin < firstPin + levels.size()) {
        levels[change.pin - firstPin] = change.level ? '1' : '0';
        writes += change.moreFollow ? 0 : 1;
    } else {
        return;
    }
    if (!swingStart) {
        swingStart = change.time;
        after(kInertia, [this, time = change.time] { follow(time); });
    }
}

void StepperMotor::follow(Time time)
{
    if (swingStart != time)
        return;
    swingStart.reset();
    if (!hasCurrent())
        return;

    // It takes the short way round, and has none to a field that is straight behind it.
    const int field = kFieldAngles[levels[0] - levels[1] + 1][levels[2] - levels[3] + 1];
    const int turn = (field - angle + 12) % 8 - 4;
    if (turn == 0 || turn == -4)
        return;
    steps.push_back({time, levels});
    angle = field;
    if (!jammed)
        position += kind == Steps::Full ? -turn / 2 : turn;
    shine();
}

void StepperMotor::shine() const
{
    for (const Barrier &barrier : barriers) {
        const bool light = barrier.darkAbove ? position < barrier.edge : position > barrier.edge;
        if (Pin(barrier.pin).level() != light)
            Pin(barrier.pin).drive(light);
    }
}

}  // namespace rig
