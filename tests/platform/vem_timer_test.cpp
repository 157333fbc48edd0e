// vem.ko: hardware timers and PWM channels.
#include "tests/platform/vem_fixture.h"

namespace rig {
namespace {

// The argument of Probe_step(), which toggles the pin and stops the timer at the last step.
struct Stepper {
    // It must stay the first member: createStepper() writes the handle to the address of the whole
    // struct.
    Address timer;
    u32 pin = 7;
    u32 stepsLeft;
    u32 nextPeriodUs;
    u32 busyUs;
};

class VemTimer : public VemTest {
protected:
    void createStepper(u32 mode, const Stepper &settings)
    {
        board.provide("vem_probe");
        board.call("VEM_gpioSetDirection", settings.pin, VEM_GPIO_OUTPUT);
        stepper = kernelCopy(bytesOf(settings));
        // The timer needs the address of its argument, and the argument needs the timer's handle.
        // So the copy is made first, with a zero handle, and the handle is filled in afterwards,
        // before start() can let a callback run.
        timer = own("VEM_timerCreate", "VEM_timerDelete", 0, in(words({mode, board.address("Probe_step"), stepper})));
        poke(stepper, le32(timer));
    }

    int start(u32 periodUs) { return board.call("VEM_timerStart", timer, in(periodUs)); }
    [[nodiscard]] u32 stepsLeft() const { return peek<Stepper>(stepper).stepsLeft; }

    Address stepper = 0;
    Address timer = 0;
};

TEST_F(VemTimer, TicksInInterruptContextUntilItsCallbackStopsIt)
{
    createStepper(VEM_TIMER_PERIODIC, {.stepsLeft = 101});
    ASSERT_EQ(start(2000), 0);
    sleep(1s);

    const auto steps = board.pin(7).history();
    // One entry precedes the 101 toggles. From the first toggle, steps[1], to the last there are
    // 100 periods of 2 ms, hence the 200 ms below. The sleep is much longer, so a timer that was
    // not stopped would add entries.
    ASSERT_EQ(steps.size(), 1U + 101U);
    EXPECT_TRUE(near(steps.back().time - steps[1].time, 200ms, 500us));
    EXPECT_EQ(StandIn("Probe_step").calls().at(0).args[0], 1U);
}

TEST_F(VemTimer, ACallbackMayGiveItANewPeriod)
{
    createStepper(VEM_TIMER_PERIODIC, {.stepsLeft = 3, .nextPeriodUs = 30000});
    ASSERT_EQ(start(1000), 0);
    sleep(1s);

    EXPECT_EQ(board.pin(7).levels(), "0101");
    // The first toggle raises the pin after 1 ms and sets the period to 30 ms; the second lowers
    // it. The first high pulse is thus the first interval under the new period.
    EXPECT_TRUE(near(board.pin(7).pulses(true).at(0), 30ms));
}

TEST_F(VemTimer, AOneShotFiresOnceAfterItsLastStart)
{
    createStepper(VEM_TIMER_ONE_SHOT, {.stepsLeft = 9});
    start(100000);
    sleep(80ms);
    start(100000);
    sleep(80ms);
    // The second start came at 80 ms and moved the expiry from 100 ms to 180 ms. At 160 ms nothing
    // may have fired yet.
    EXPECT_EQ(stepsLeft(), 9U);
    sleep(1s);
    EXPECT_EQ(stepsLeft(), 8U);

    start(100000);
    board.call("VEM_timerStop", timer);
    sleep(1s);
    EXPECT_EQ(stepsLeft(), 8U);
}

TEST_F(VemTimer, NoPeriodKeepsTheCpuInTheInterrupt)
{
    // The count is too large to run out here, so the callback does not stop the timer by itself.
    // createStepper() ignores the result of setting the direction, so VEM_GPIO_NONE gets through
    // it.
    createStepper(VEM_TIMER_PERIODIC, {.pin = VEM_GPIO_NONE, .stepsLeft = 0xFFFFFFFF});
    EXPECT_EQ(start(0), -EINVAL);
    EXPECT_EQ(start(VEM_TIMER_MIN_PERIOD_US - 1), -EINVAL);

    // The test goes on running, even beside a callback that outlasts the period. The fixture deletes a live timer.
    ASSERT_EQ(start(VEM_TIMER_MIN_PERIOD_US), 0);
    for (const u32 busyUs : {0, 30, 1000}) {
        // The timer keeps running while its argument changes, so the rounds share one start().
        poke(stepper + offsetof(Stepper, busyUs), le32(busyUs));
        const u32 before = stepsLeft();
        const Time began = now();
        sleep(50ms);
        EXPECT_LT(now() - began, 200ms) << busyUs;
        // A callback busy for 1000 us fits about 50 times into 50 ms, so more than 10 steps is a
        // loose bound even for the slowest round.
        EXPECT_LT(stepsLeft(), before - 10) << busyUs;
    }
}

using VemTimerRace = VemTimer;

TEST_F(VemTimerRace, AStopHoldsWhereverTheCallbackIs)
{
    createStepper(VEM_TIMER_PERIODIC, {.pin = VEM_GPIO_NONE, .stepsLeft = 0xFFFFFFFF, .busyUs = 20});
    EXPECT_EQ(board.call("Probe_pester", stepper, 1000), 0);
    // Without this, a timer that did not tick at all would pass as well.
    EXPECT_LT(stepsLeft(), 0xFFFFFFFF);
}

using VemPwm = VemTest;

TEST_F(VemPwm, HandlesShareAChannelThatKeepsItsDutyRatio)
{
    const Pwm channel(3);
    const Address first = create("VEM_pwmCreate", in(VEM_PwmParams{3, 0, 1}));
    const Address second = create("VEM_pwmCreate", in(VEM_PwmParams{3, 0, 1}));

    EXPECT_EQ(board.call("VEM_pwmSetDutyRation", first, 2500), 0);
    EXPECT_EQ(board.call("VEM_pwmSetFreq", second, 10000), 0);
    EXPECT_FALSE(channel.state().enabled);
    EXPECT_EQ(board.call("VEM_pwmEnable", first), 0);
    // 10000 Hz gives a period of 100000 ns, and 2500 of 10000 is a quarter of it, 25000 ns. One
    // handle set the ratio and the other the frequency. At 1 Hz the same quarter is 250000000 ns.
    EXPECT_EQ(channel.state().periodNs, 100000U);
    EXPECT_EQ(channel.state().dutyNs, 25000U);
    EXPECT_FALSE(channel.state().inverted);
    EXPECT_EQ(board.call("VEM_pwmSetFreq", first, 1), 0);
    EXPECT_EQ(channel.state().dutyNs, 250000000U);

    EXPECT_EQ(board.call("VEM_pwmDelete", first), 0);
    EXPECT_TRUE(channel.state().enabled);
    EXPECT_EQ(board.call("VEM_pwmDelete", second), 0);
    EXPECT_FALSE(channel.state().enabled);
    EXPECT_FALSE(channel.isClaimed());

    EXPECT_EQ(board.call("VEM_pwmEnable", own("VEM_pwmCreate", "VEM_pwmDelete", in(VEM_PwmParams{3, 0, 0}))), 0);
    EXPECT_EQ(channel.state().dutyNs, 0U);
    EXPECT_TRUE(channel.state().inverted);
}

TEST_F(VemPwm, ARefusedChangeLeavesNoTrace)
{
    for (const u32 number : {16U, 5000U, 0xFFFFFFFFU})
        EXPECT_TRUE(refuses("VEM_pwmCreate", in(VEM_PwmParams{number}))) << number;
    const Pwm channel(0);
    const Address pwm = own("VEM_pwmCreate", "VEM_pwmDelete", in(VEM_PwmParams{0, 0, 1}));
    board.call("VEM_pwmSetFreq", pwm, 500);
    board.call("VEM_pwmSetDutyRation", pwm, 10000);

    EXPECT_EQ(board.call("VEM_pwmSetFreq", pwm, 0), -EINVAL);
    EXPECT_EQ(board.call("VEM_pwmSetFreq", pwm, 0xFFFFFFFF), -EINVAL);
    EXPECT_EQ(board.call("VEM_pwmSetDutyRation", pwm, 10001), -EINVAL);
    channel.failChanges();
    // A ratio of 1 is within range, so this request fails only when the channel is changed. Had it
    // been remembered, the duty below would be 200 ns instead of the full 2000000 ns.
    EXPECT_EQ(board.call("VEM_pwmSetDutyRation", pwm, 1), -EIO);
    channel.failChanges(false);

    EXPECT_EQ(board.call("VEM_pwmEnable", pwm), 0);
    EXPECT_EQ(channel.state().periodNs, 2000000U);
    EXPECT_EQ(channel.state().dutyNs, 2000000U);
}

}  // namespace
}  // namespace rig
