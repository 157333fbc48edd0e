// The buzzer, on a pin and on a PWM channel.
#include "tests/board/panel_fixture.h"

namespace rig {
namespace {

class Beep : public PanelTest {
protected:
    static constexpr u32 kPin = 95, kChannel = 5;

    void fitOnPin() { start(zel::ModuleId::Beep, {Bytes(200).put(0, le16(0x1000 | kPin) + le16(0))}); }
    void fitOnPwm() { start(zel::ModuleId::Beep, {Bytes(200).put(4, words({1, kChannel, 0, 1}))}); }
    static int set(u32 state, u32 hertz = 0) { return request(13, {state, 0, hertz}); }

    // 0 while it is silent.
    u32 pitch()
    {
        // The pitch is read from what the PWM channel outputs, not from what the driver remembers,
        // so a request that only updated its records would show.
        const PwmState state = board.pwm(kChannel).state();
        return state.enabled ? state.hertz() : 0;
    }
};

TEST_F(Beep, OnAPinItIsSilentAfterTheLoadAndTheUnload)
{
    fitOnPin();
    EXPECT_TRUE(board.pin(kPin).level());
    board.pin(kPin).clearHistory();

    EXPECT_EQ(set(2), 0);
    EXPECT_GE(writeProc("Beep", "g 0"), 0);
    EXPECT_EQ(writeProc("Beep", "g"), -1);
    EXPECT_TRUE(board.logged("Parameters Help"));
    EXPECT_GE(writeProc("Beep", "g1"), 0);
    board.unload();

    // The history was cleared after the load, so these levels come from the requests and the
    // unload alone. They end high, the level the pin had when silent.
    EXPECT_EQ(board.pin(kPin).levels(), "0101");
}

TEST_F(Beep, OnAPwmARequestHasToChangeThePitchOrTheState)
{
    fitOnPwm();
    EXPECT_EQ(pitch(), 0U);

    // Frequency 0 keeps the last pitch: 10000 at first, and 800 in the last row, even after the
    // beeper was off. State 2 counts as on, so {2, 800} changes nothing and is refused.
    const std::array<s32, 4> steps[] = {
        // state, frequency, result, pitch
        {1, 0, 0, 10000}, {1, 0, -1, 10000}, {1, 800, 0, 800}, {2, 800, -1, 800}, {0, 0, 0, 0}, {1, 0, 0, 800},
    };
    for (const auto &[state, hertz, result, expected] : steps) {
        EXPECT_EQ(set(state, hertz), result) << state << " " << hertz;
        EXPECT_EQ(pitch(), static_cast<u32>(expected));
    }
    EXPECT_GE(writeProc("Beep", "p 500 1"), 0);
    EXPECT_EQ(pitch(), 500U);
    EXPECT_EQ(board.pwm(kChannel).state().duty(), 5000U);

    // A change that failed is not taken for done.
    for (const auto &[state, hertz, expected] : {std::tuple{0U, 0U, 0U}, {1, 700, 700}}) {
        // Had the driver noted the new state before the change failed, the repeated request would
        // look unchanged and give -1 instead of 0.
        board.pwm(kChannel).failChanges();
        EXPECT_LT(set(state, hertz), 0) << state;
        board.pwm(kChannel).failChanges(false);
        EXPECT_EQ(set(state, hertz), 0) << state;
        EXPECT_EQ(pitch(), expected);
    }

    board.unload();
    EXPECT_EQ(pitch(), 0U);
}

TEST_F(Beep, AFailedSetUpStillAnswersRequests)
{
    // The claim is made to fail before the module starts, since the pin is claimed during set-up.
    board.pin(kPin).failClaim();
    fitOnPin();
    EXPECT_TRUE(board.logged("Get gpio 95 failed !"));
    EXPECT_EQ(set(1), 0);
    EXPECT_EQ(board.pin(kPin).levels(), "");
    board.unload();

    board.pwm(kChannel).failChanges();
    fitOnPwm();
    EXPECT_TRUE(board.logged("beep pwm init failed !"));
    EXPECT_FALSE(board.pwm(kChannel).isClaimed());
    // Without its channel the PWM way refuses, where the pin way above still answered 0.
    EXPECT_EQ(set(1, 800), -1);
}

}  // namespace
}  // namespace rig
