// The PWM, DAC and BD6735 iris drivers.
#include <climits>

#include "tests/chips/aa88347.h"
#include "tests/chips/stepper_motor.h"
#include "tests/optics/iris_fixture.h"

using namespace rig;

namespace {

using IrisPwm = IrisTest;

// Loads hand-made records for the PWM, DAC and stepper iris drivers, sends commands and compares
// what reached the simulated pins, channels and chips. Each open() replaces the record before it,
// so the cases of a test follow one another on one board. The PWM and DAC drivers use 127 - value
// out of 255: a value of 0 gives 127, which is duty 4980 of 10'000, and -1 gives 128, which is
// 5019.
TEST_F(IrisPwm, TurnsASignedByteIntoADuty)
{
    open(pwmEntry(1));
    EXPECT_TRUE(board.pwm(1).state().enabled);
    EXPECT_EQ(board.pwm(1).state().hertz(), 10'000u);
    for (const auto &[value, expected] : {std::pair{-128, 10'000u}, {-1, 5019u}, {0, 4980u}, {127, 0u}}) {
        EXPECT_EQ(adjustDc(value), 0);
        EXPECT_EQ(duty(1), expected);
    }

    board.pwm(0).failChanges();
    load(pwmEntry(0));
    EXPECT_TRUE(board.logged("VEM_pwmSetFreq failed!"));
    EXPECT_FALSE(board.pwm(0).isClaimed() || board.pwm(1).state().enabled);
}

class IrisDac : public IrisTest {
protected:
    static constexpr u16 kSense1 = 32, kSense2 = 33;

    IrisDac() { configureDac(); }

    // Channels 1 to 5 are drive, reference, P, Q and R. The second sense pin is somebody's output.
    static Bytes dacEntry(u32 irisType)
    {
        return entry({irisType, 1, 0}).put(12, halves({1, 2, 3, 4, 5, kSense1, 0, kSense2, 1, 1, 0}));
    }

    Aa88347 &dac = board.attach<Aa88347>(0, 0);
};

// The first byte of a transfer is the channel number with its four bits mirrored, so drive channel
// 1 is 08 and reference channel 2 is 04. Opening writes the reference before the drive; an
// adjustment writes the drive and then the reference again.
TEST_F(IrisDac, DrivesAgainstTheReference)
{
    open(dacEntry(0));
    EXPECT_EQ(adjustDc(-128), 0);
    EXPECT_EQ(adjustDc(127), 0);
    EXPECT_EQ(dac.port().trace(), "04 7f | 08 00 | 08 ff | 04 7f | 08 00 | 04 7f");
    dac.port().failNext();
    EXPECT_EQ(adjustDc(0), -1);
    EXPECT_TRUE(board.logged("ZEL_dacOutput failed!"));
}

TEST_F(IrisDac, TheCheckRoutesTheConnectorAndGivesTheSensePinsBack)
{
    // The outputs are listed as drive, reference, P, Q and R. With the first sense pin high, the
    // second one decides between 257 and 258.
    const struct {
        bool sense1, sense2;
        u32 state;
        const char *outputs;
    } kCases[] = {
        {false, true, 256, "00 7f ff ff 00"},
        {true, false, 257, "00 7f 00 ff 00"},
        {true, true, 258, "00 7f 00 00 ff"},
    };
    for (const auto &test : kCases) {
        board.pin(kSense1).drive(test.sense1);
        board.pin(kSense2).drive(test.sense2);
        open(dacEntry(5));
        EXPECT_EQ(get(kGetType), test.state);
        EXPECT_EQ(dac.outputs.slice(0, 5), hex(test.outputs));
        EXPECT_FALSE(board.pin(kSense1).isClaimed());
        EXPECT_EQ(board.pin(kSense2).isOutput(), test.sense1);
    }

    // The sixth transfer from here falls into the check, whose failure must still give both sense
    // pins back.
    dac.port().failNth(6);
    load(dacEntry(5));
    EXPECT_TRUE(board.logged("iris OpIrisChk failed!"));
    EXPECT_TRUE(!board.pin(kSense1).isClaimed() && board.pin(kSense2).isOutput());
}

class IrisStepper : public IrisTest {
protected:
    static constexpr u16 kEnable = 36, kCtl = 37, kSta = 38, kSta1 = 39, kDc = 40, kIris = 41;

    // The check is skipped unless gpioSta1 is put in.
    static Bytes dualEntry(u16 travel, u16 closedValue, u16 openValue)
    {
        // Offset 48 holds the four coil pins and the enable pin, 64 the PWM channel of the DC
        // half, 128 the travel in steps and the sense values of the closed and open ends.
        return entry({5, 6})
            .put(12, halves({kCtl, kSta, kNone, kDc, kIris}))
            .put(48, halves({32, 33, 34, 35, kEnable}))
            .put(64, words({0, 0, 1}))
            .put(128, halves({travel, closedValue, openValue}));
    }

    StepperMotor &fit(std::optional<u32> powerPin = kEnable)
    {
        return board.attach<StepperMotor>(StepperMotor::Steps::Full, 32, powerPin);
    }

    // Puts the rotor back at 0 first, so the result is the movement of this one request. The
    // position the driver remembers is not reset and carries over.
    int stepsFor(StepperMotor &motor, s32 value, int result = 0)
    {
        motor.moveTo(0);
        EXPECT_EQ(request(kAdjustHall, value), result) << value;
        return motor.position;
    }

    std::string routing() { return {char('0' + board.pin(kDc).level()), char('0' + board.pin(kIris).level())}; }
};

// The target step is value * travel / (open - closed): 4000 * 80 / 8000 is 40. The two end values
// run the whole travel and 2 steps more, 82, wherever the iris stands. After 10'000 the driver
// counts from 80, so 7099, which is step 70, moves it by -10, and 7000, also step 70, not at all.
TEST_F(IrisStepper, AimsAtAShareOfItsTravelAndOverrunsAtTheEnds)
{
    auto &motor = fit();
    open(dualEntry(80, 2000, 10'000));
    EXPECT_EQ(stepsFor(motor, 4000), 40);
    EXPECT_EQ(motor.sequence(4), "1010 0110 0101 1001");
    EXPECT_TRUE(motor.steppedEvery(20ms, 40));
    for (const auto &[value, steps] : {std::pair{10'000, 82}, {7099, -10}, {7000, 0}, {2000, -82}, {100, 1}})
        EXPECT_EQ(stepsFor(motor, value), steps) << value;
    EXPECT_FALSE(motor.hasCurrent());
}

// The DC command moves against its sign: -10 is ten steps forward and 3 is three back. With no
// enable pin, the current has to be gone while coil pin 32 stays high.
TEST_F(IrisStepper, WithoutAnOpenEndMovesAreRelative)
{
    auto &motor = fit(std::nullopt);
    open(entry({0, 5}).put(16, halves({32, 33, 34, 35, kNone})));
    adjustDc(-4);  // without an enable pin, claiming the pins has turned the rotor out of phase
    motor.moveTo(0);
    EXPECT_EQ(adjustDc(-10), 0);
    EXPECT_EQ(motor.position, 10);
    EXPECT_EQ(adjustDc(3), 0);
    EXPECT_EQ(motor.position, 7);
    EXPECT_TRUE(!motor.hasCurrent() && board.pin(32).level());
}

// At 20 ms a step, 300 steps would take 6 s; the move gives up after about 5 s, near step 250. The
// driver keeps the step it reached, so repeating the request covers just the rest.
TEST_F(IrisStepper, AMoveThatTakesTooLongStopsWhereItIsAndRemembersThat)
{
    auto &motor = fit();
    open(dualEntry(400, 0, 400));
    const int reached = stepsFor(motor, 300, -1);
    EXPECT_NEAR(reached, 250, 1);
    EXPECT_TRUE(board.logged("bd6735_irisAdjust: time out!"));
    motor.moveTo(0);
    sleep(100ms);
    EXPECT_TRUE(motor.writes == 0 && !motor.hasCurrent());
    EXPECT_NEAR(stepsFor(motor, 300), 300 - reached, 1);
}

TEST_F(IrisStepper, RefusesValuesThatMeanNoPosition)
{
    // Equal end values would divide by zero, and INT_MIN / -1 overflows. 410 * 80 is 32'800, just
    // beyond the signed 16-bit range.
    const std::pair<Bytes, s32> kCases[] = {
        {dualEntry(80, 500, 500), 7},  {dualEntry(80, 0, 10'000), 1 << 30}, {dualEntry(80, 0, 1), 410},
        {dualEntry(1, 2, 1), INT_MIN}, {dualEntry(80, 0, 0), INT_MIN},
    };
    for (const auto &[record, value] : kCases) {
        open(record);
        board.pin(kEnable).clearHistory();
        EXPECT_EQ(request(kAdjustHall, value), -1) << value;
        EXPECT_EQ(board.pin(kEnable).levels(), "");
    }
}

// Different status levels pick a drive: gpioSta1 alone gives driver 2, the PWM, and gpioSta alone
// driver 5, the stepper. Equal levels leave both connector pins low. The stepper is opened by 10 +
// 2 steps; its row stands last because the rotor is not put back between rows.
TEST_F(IrisStepper, TheCheckPicksTheDriveAndOpensAStepperIris)
{
    const struct {
        bool sta, sta1;
        u32 state, devType;
        const char *routing;
        int steps;
    } kCases[] = {
        {false, false, 259, 5, "00", 0},
        {false, true, 258, 2, "10", 0},
        {true, true, 259, 5, "00", 0},
        {true, false, 257, 5, "01", 12},
    };
    auto &motor = fit();
    for (const auto &test : kCases) {
        board.pin(kSta).drive(test.sta);
        board.pin(kSta1).drive(test.sta1);
        open(dualEntry(10, 0, 100).put(16, le16(kSta1)));
        EXPECT_EQ(get(kGetType), test.state);
        EXPECT_EQ(get(kGetDevType), test.devType);
        EXPECT_EQ(routing(), test.routing);
        EXPECT_EQ(motor.position, test.steps);
        EXPECT_TRUE(waited(board.pin(kCtl).pulses(true).back(), 50ms));
    }

    board.pin(kSta1).failClaim();
    // The PWM entry behind the failing one leaves the class something to serve, so the device
    // still exists for open().
    open(dualEntry(10, 0, 100).put(16, le16(kSta1)) + pwmEntry(1));
    EXPECT_TRUE(board.logged("Iris get gpioSta1 39 failed!"));
    EXPECT_FALSE(board.pin(kCtl).level() || board.pin(kDc).isClaimed() || board.pwm(0).isClaimed());
}

TEST_F(IrisStepper, SettingTheTypeSwitchesDriverAndConnector)
{
    open(dualEntry(10, 0, 100));
    EXPECT_EQ(request(kSetType, 259), 0);
    EXPECT_FALSE(board.pin(kDc).isClaimed());
    board.pin(kIris).failClaim();
    EXPECT_EQ(request(kSetType, 258), -1);
    EXPECT_EQ(get(kGetDevType), 5u);
    board.pin(kIris).failClaim(false);

    EXPECT_EQ(request(kSetType, 258), 0);
    EXPECT_EQ(routing(), "10");
    EXPECT_EQ(get(kGetType), 257u);
    EXPECT_EQ(adjustDc(0), 0);
    EXPECT_EQ(duty(), 4980u);
    EXPECT_EQ(request(kSetType, 257), 0);
    EXPECT_EQ(routing(), "01");
    EXPECT_EQ(get(kGetDevType), 5u);

    // Without a DC connector pin and a PWM channel there is no DC half to switch to, but the
    // stepper can still be chosen.
    open(dualEntry(10, 0, 100).put(18, le16(kNone)).put(64, le32(~0U)));
    EXPECT_EQ(request(kSetType, 258), -1);
    EXPECT_EQ(request(kSetType, 257), 0);
}

}  // namespace
