// IR-cut filters on a stepper motor, behind a DRV8835 or a BD6735.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "tests/chips/stepper_motor.h"
#include "tests/optics/ircut_fixture.h"

using namespace rig;

namespace {

// Runs IR-cut moves against a simulated stepper motor whose position switches the detector pins,
// and checks where it stops, how it was stepped and whether it is left without current. A test
// first completes the record, then fits the motor and opens the device, because the record is
// handed over at the load. The DRV8835 tests home on one detector, and the BD6735 tests on one or
// two. Other tests break a pin, the motor or the caller to see that a move still ends.
constexpr u16 kEnable = 20, kControl = 21, kIrCtl = 22, kDet0 = 23, kDet1 = 24;

class IrcutStepper : public IrcutTest {
protected:
    explicit IrcutStepper(u32 type) : cfg(filter(type))
    {
        cfg.daySteps = 30;
        cfg.nightSteps = 20;
        cfg.fogSteps = 50;
        cfg.irCtlGpio = kIrCtl;
        cfg.detectorGpios[0] = kDet0;
        cfg.detectorGpios[1] = kDet1;
    }

    // The position is read as soon as the ioctl returns, so this also requires the ioctl to last
    // as long as the move. Both detector interrupts have to be off again by then.
    void expectMove(StepperMotor &motor, int from, u32 mode, int to)
    {
        SCOPED_TRACE("mode " + std::to_string(mode) + " from " + std::to_string(from));
        motor.moveTo(from);
        EXPECT_EQ(run(mode), 0);
        EXPECT_EQ(motor.position, to);
        EXPECT_FALSE(motor.hasCurrent());
        EXPECT_FALSE(board.pin(kDet0).interruptEnabled() || board.pin(kDet1).interruptEnabled());
    }

    // At 3 ms a half step, the eight states of the DRV8835 sequence take 24 ms, and pin 16 changes
    // twice in them. A motor still running would therefore show up well within 100 ms.
    void expectStandstill()
    {
        board.pin(16).clearHistory();
        sleep(100ms);
        EXPECT_EQ(board.pin(16).levels(), "");
    }

    void expectOpenToFail(const char *error)
    {
        board.clearLog();
        EXPECT_EQ(Device::tryOpen("zelIRCut"), -1) << error;
        EXPECT_TRUE(board.logged(error));
        EXPECT_FALSE(anyPinClaimed()) << error;
    }

    ZEL_IrcutCfg cfg;
};

class IrcutDrv8835 : public IrcutStepper {
protected:
    IrcutDrv8835() : IrcutStepper(4) { cfg.homingDirection = 1; }

    // Zero is at position 0.
    StepperMotor &fit()
    {
        auto &motor = board.attach<StepperMotor>(StepperMotor::Steps::Half, 16, kIrCtl);
        // The detector's polarity follows the homing direction, 1 giving true and 2 giving false,
        // so a test has to set homingDirection before it calls fit().
        motor.addBarrier(kDet0, 0, cfg.homingDirection & 1);
        return motor;
    }
};

TEST_F(IrcutDrv8835, ReachesEachPlaceFromEitherSideOfTheDetector)
{
    auto &motor = fit();
    open({cfg});
    EXPECT_EQ(device->query<s32>(kGetStatus), -1);
    for (const int start : {-45, 0, 60}) {
        for (const auto &[mode, place] : {std::pair{kDay, -30}, {kNight, 20}, {kFog, -50}, {kZero, 0}})
            expectMove(motor, start, mode, place);
    }
    // The last move was from 60 to zero: it backs off 100 half steps to -40, then searches 40
    // forward to the edge at 0.
    EXPECT_EQ(motor.steps.size(), 100u + 40u);
    EXPECT_EQ(device->query<s32>(kGetStatus, 7), 0);
    for (u32 pin = 16; pin < 20; ++pin)
        EXPECT_TRUE(board.pin(pin).level());
}

TEST_F(IrcutDrv8835, ReversedItSwapsNightAndFogAndBacksOffFurther)
{
    cfg.reversed = 1;
    cfg.homingDirection = 2;
    auto &motor = fit();
    open({cfg});
    expectMove(motor, 10, kDay, -30);
    expectMove(motor, 10, kFog, 50);
    expectMove(motor, -390, kNight, -20);
    // Here the back-off is 400 half steps: from -390 to 10, then 10 back to the edge and 20 more
    // to night at -20.
    EXPECT_EQ(motor.steps.size(), 400u + 10u + 20u);
}

TEST_F(IrcutDrv8835, JogsInHalfStepsAtTheConfiguredSpeed)
{
    auto &motor = fit();
    // Index 4 gives the same period as index 3.
    for (const auto &[index, period] : {std::pair{0, 1000us}, {1, 1500us}, {2, 2000us}, {3, 3000us}, {4, 3000us}}) {
        cfg.speedIndex = index;
        open({cfg});
        expectMove(motor, -10, kCw, 50);
        // Neighbouring states differ in one pin, which is what makes these half steps; the last
        // leads back to the first.
        EXPECT_EQ(motor.sequence(8), "1001 0001 0101 0100 0110 0010 1010 1000");
        EXPECT_TRUE(motor.steppedEvery(period, 60));
        EXPECT_TRUE(board.logged("IR_DET0 = [0]"));
        expectMove(motor, 50, kCcw, -10);
    }
}

TEST_F(IrcutDrv8835, AJammedFilterEndsTheSearchWithoutAnError)
{
    auto &motor = fit();
    motor.jammed = true;
    open({cfg});
    expectMove(motor, -5, kDay, -5);
    // The search gives up after 2000 steps, and the ioctl still returns 0.
    EXPECT_EQ(motor.steps.size(), 2000u);
}

TEST_F(IrcutDrv8835, AMoveThatOutlastsItsTimeIsStopped)
{
    cfg.daySteps = 5000;
    cfg.speedIndex = 3;
    // No motor is fitted, so the test moves the detector itself: the edge after 100 ms ends the
    // search and starts the count of 5000 steps. At 3 ms each they would take 15 s, beyond the 10
    // s limit.
    board.pin(kDet0).drive(true);
    open({cfg});
    after(100ms, [] { Pin(kDet0).drive(false); });
    EXPECT_EQ(run(kDay), -1);
    EXPECT_TRUE(board.logged("IRCut_runZero: time out! [-110]"));
    EXPECT_TRUE(near(board.pin(kIrCtl).pulses(true).at(0), 10s));
    expectStandstill();
    EXPECT_EQ(run(kCw), 0);
}

TEST_F(IrcutDrv8835, KillingTheCallerStopsAJog)
{
    cfg.speedIndex = 3;
    open({cfg});
    // The child makes the ioctl on the inherited device. Its jog of 60 steps lasts about 180 ms,
    // and the kill has to land within that time.
    const pid_t child = fork();
    if (child == 0)
        _exit(run(kCw));
    EXPECT_TRUE(waitUntil([&] { return board.pin(16).history().size() > 3; }));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(board.logged("IRCut_runNight: time out!"));
    EXPECT_FALSE(board.pin(kIrCtl).level());
    expectStandstill();
}

TEST_F(IrcutDrv8835, AnUnloadWaitsForTheMove)
{
    cfg.speedIndex = 3;
    auto &motor = fit();
    motor.moveTo(-300);
    open({cfg});
    EXPECT_LT(board.tryUnload(), 0);
    device.reset();

    // With the device closed, the proc write alone keeps the driver busy. From -300 to night at 20
    // is 320 half steps, about a second at 3 ms, so the unload arrives in mid-move and may return
    // only once the motor stands at 20.
    std::thread writer([] { EXPECT_EQ(writeProc("zelIRCut", "0 1"), 3); });
    EXPECT_TRUE(waitUntil([&] { return !motor.steps.empty(); }));
    EXPECT_EQ(board.tryUnload(), 0);
    EXPECT_EQ(motor.position, 20);
    EXPECT_FALSE(motor.hasCurrent());
    writer.join();
}

TEST_F(IrcutDrv8835, FailsWithoutItsPinsOrItsDetector)
{
    load({cfg});
    board.pin(kDet1).failInterrupt();
    expectOpenToFail("Fail to init irq!");
    board.pin(kIrCtl).failClaim();
    expectOpenToFail("IRcut get gpio 22 failed!");
    board.pin(kIrCtl).failClaim(false);

    // The DRV8835 homes on the first detector alone, so the open succeeds without the second.
    // Without the first it succeeds too, and it is the move that fails.
    cfg.detectorGpios[1] = kNone;
    open({cfg});
    board.pin(kDet0).failLevel();
    EXPECT_EQ(run(kNight), -1);
    EXPECT_FALSE(board.pin(kIrCtl).level());

    cfg.detectorGpios[0] = kNone;
    open({cfg});
    EXPECT_EQ(run(kDay), -1);
    EXPECT_TRUE(board.logged("IRcut run_zero must usr IR_DET0! "));
}

class IrcutBd6735 : public IrcutStepper {
protected:
    IrcutBd6735() : IrcutStepper(0)
    {
        cfg.homingDirection = 1;
        cfg.enableGpio = kEnable;
        cfg.controlGpio = kControl;
    }

    // The barriers change between 0 and 1, and between 39 and 40.
    StepperMotor &fit(std::optional<u32> powerPin = kEnable)
    {
        auto &motor = board.attach<StepperMotor>(StepperMotor::Steps::Full, 16, powerPin);
        motor.addBarrier(kDet0, 0, false);
        motor.addBarrier(kDet1, 40, true);
        return motor;
    }
};

TEST_F(IrcutBd6735, ReachesEachPlaceFromEitherSideOfItsDetectors)
{
    auto &motor = fit();
    open({cfg});
    // An edge is seen one step further on from the other side.
    expectMove(motor, -25, kDay, 70);
    // Day is 30 steps beyond the edge of the second detector: 40 + 30 coming from below, 39 + 30
    // from above. Night is 20 below the edge of the first: 0 - 20 from above, 1 - 20 from below.
    expectMove(motor, 75, kDay, 69);
    expectMove(motor, 75, kNight, -20);
    expectMove(motor, -25, kNight, -19);
    expectMove(motor, 20, kZero, 0);
    expectMove(motor, -25, kZero, 1);
    EXPECT_EQ(run(kFog), -1);
    EXPECT_EQ(device->query<s32>(kGetStatus, 7), 0);
    // The open accounts for one "01" and each of the six moves for another; the refused fog adds
    // none.
    EXPECT_EQ(board.pin(kIrCtl).levels(), "01010101010101");
}

TEST_F(IrcutBd6735, AStepIsOneWriteThatLeavesTheBanksOtherPinsAlone)
{
    cfg.speedIndex = 1;
    cfg.pinsPerBank = 8;  // not the SoC's
    auto &motor = fit();
    open({cfg});
    expectMove(motor, 0, kCw, 20);
    EXPECT_EQ(motor.sequence(5), "1010 0110 0101 1001 1010");
    // A full step changes two pins at once, so 20 writes for 20 steps mean that both change in the
    // same write.
    EXPECT_EQ(motor.writes, 20u);
    EXPECT_TRUE(motor.steppedEvery(1500us, 20));
    EXPECT_EQ(board.pin(kEnable).levels(), "010");
    EXPECT_EQ(board.pin(kControl).levels(), "0");
    expectMove(motor, 20, kCcw, 0);

    board.soc.fail(Soc::Op::UpdateBank, 1);
    EXPECT_EQ(run(kCw), -1);
}

TEST_F(IrcutBd6735, WithoutADayDetectorItCountsFromZero)
{
    cfg.detectorGpios[1] = cfg.enableGpio = kNone;
    auto &motor = fit(std::nullopt);
    open({cfg});
    // Day is now counted from the zero edge, 0 + 30, instead of from the second detector.
    expectMove(motor, 55, kDay, 30);
    EXPECT_EQ(board.pin(kIrCtl).levels(), "0101");
    EXPECT_FALSE(board.pin(16).level() || board.pin(17).level());
}

TEST_F(IrcutBd6735, ADeadDetectorEndsTheSearchOrItsTime)
{
    open({cfg});
    EXPECT_EQ(run(kNight), 0);
    // Without a motor no edge ever comes. At the default speed the search runs out after about 2 s
    // and counts as success; at index 3 it is slower, so the 5 s limit strikes first and the ioctl
    // fails.
    EXPECT_TRUE(near(board.pin(kEnable).pulses(true).at(0), 2011ms, 5ms));

    cfg.speedIndex = 3;
    open({cfg});
    for (const auto &[mode, error] : {std::pair{kDay, "IRCut_runDay: time out!"}, {kNight, "runNight: time out!"}}) {
        EXPECT_EQ(run(mode), -1);
        EXPECT_TRUE(board.logged(error));
        EXPECT_TRUE(near(board.pin(kEnable).pulses(true).back(), 5s));
        EXPECT_TRUE(board.pin(kIrCtl).level());
        expectStandstill();
    }
}

TEST_F(IrcutBd6735, NeedsFourPhasePinsInOneBank)
{
    // With 8 pins to a bank, pin 25 is in bank 3 and pins 16 to 18 are in bank 2. Pins 16 to 19
    // would share a bank of 33, so there it is the size itself that is refused.
    const struct {
        u16 lastPin, pinsPerBank;
        const char *error;
    } kCases[] = {
        {kNone, 0, "Fail to init truth table!"},   {32, 0, "Fail to get Addr of Gpio Bank!"},
        {25, 8, "Fail to get Addr of Gpio Bank!"}, {19, 33, "Fail to get Addr of Gpio Bank!"},
        {300, 0, "IRcut get gpio 300 failed!"},
    };
    for (const auto &test : kCases) {
        cfg.bridgeGpios[3] = test.lastPin;
        cfg.pinsPerBank = test.pinsPerBank;
        load({cfg});
        expectOpenToFail(test.error);
    }
}

}  // namespace
