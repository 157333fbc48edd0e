// The heaters and the fans.
#include <zel/fan.h>
#include <zel/heat.h>
#include <zel/temp.h>

#include "tests/board/panel_fixture.h"
#include "tests/chips/thermometers.h"

namespace rig {
namespace {

constexpr u32 kTransform = 0xC0044800, kAutoCap = 0xC0044801, kCurTemp = 0xC0044802, kDiskPower = 0xC0044803,
              kSet = 0xC0044804;
constexpr u32 kThresholds = 0, kByHand = 1, kDiskMode = 2, kHousing = 1, kDisk = 16, kNoPort = 65535;
constexpr u16 kPin = 38, kOtherPin = 15, kPowerPin = 79;
// Long enough for one regulation round to read the temperature and switch the pin.
constexpr Duration kRound = 10100ms;
constexpr const char *kProcFile = "zelHeat";

// On at 0 degrees and off at 5, by port 0.
ZEL_HeatCfg heater(u16 pin = kPin, u32 cycleMs = 0)
{
    // With a cycleMs of 0 the pin simply holds its level; any other value makes the heater pulse
    // in cycles of that length.
    return {
        .type = 2, .upperTemp = 5, .gpio = {pin, 1, 0, 0xffff, 1, cycleMs}, .disableSetStatus = 1, .capBits = kHousing};
}

ZEL_HeatCfg diskHeater(u16 pin)
{
    ZEL_HeatCfg cfg = heater(pin);
    cfg.capBits = kDisk;
    // Without a regulating thread the pin changes on commands and timers only, whatever the sensor
    // reads.
    cfg.noThread = 1;
    return cfg;
}

class Heat : public PanelTest {
protected:
    void load(std::initializer_list<ZEL_HeatCfg> heaters)
    {
        // 20 degrees is above the usual switch-off point of 5, so a heater starts off until a test
        // makes it colder.
        sensor.sense(20);
        board.configure(zel::ModuleId::Temp, ZEL_TempCfg{.at = {6, 0x48}});
        board.configure(zel::ModuleId::Heat, heaters);
        board.load();
    }

    // The heater's pin after the next round.
    bool levelAt(double degrees)
    {
        sensor.sense(degrees);
        sleep(kRound);
        return board.pin(kPin).level();
    }

    static int transform(u32 mode, u32 capBits, u32 onOff)
    {
        // The temperatures stay zero, so this serves the two modes that take an on/off value. A
        // test that sets thresholds builds its own parameter.
        return Device("zelHeat").send(kTransform, HeatTransformParam{.mode = mode, .capBits = capBits, .onOff = onOff});
    }

    // Attached while the fixture is built, so the chip is on the bus before any load.
    Tmp75 &sensor = board.attach<Tmp75>(6, 0x48);
};

TEST_F(Heat, KeepsItsHysteresisAndGoesOffWithoutItsSensor)
{
    load({heater()});
    // Each step depends on the one before: 1 degree leaves the heater off because it was off, and
    // 4 leaves it on because it was on. Only 0 and below or 5 and above change it.
    for (const auto &[degrees, on] : {std::pair{1, false}, {0, true}, {4, true}, {5, false}, {1, false}, {-9, true}})
        EXPECT_EQ(levelAt(degrees), on) << degrees;
    // One failed read is enough to turn it off, even at -9 degrees.
    sensor.port().failNext();
    EXPECT_FALSE(levelAt(-9));

    // The new thresholds take effect at the next round: 20 is now the switch-on point, where
    // before it was far above the switch-off point.
    EXPECT_EQ(Device("zelHeat").send(kTransform, HeatTransformParam{kThresholds, kHousing, 30, 20}), 0);
    EXPECT_TRUE(levelAt(20));
    board.unload();
    EXPECT_FALSE(board.pin(kPin).level());
}

TEST_F(Heat, CutsAHeaterThatIsOnByHandAbove49Degrees)
{
    ZEL_HeatCfg activeLow = heater();
    activeLow.gpio.heatLevel = 0;
    load({activeLow, heater(kOtherPin)});
    // No heater here has the disk bit, so the command succeeds and changes nothing. For the
    // active-low heater a high pin means off, so "10" is both heaters off.
    EXPECT_EQ(transform(kByHand, kDisk, 1), 0);
    EXPECT_EQ(levels({kPin, kOtherPin}), "10");
    EXPECT_EQ(transform(kByHand, kHousing, 1), 0);
    // A low pin is heat here: at 49 degrees it still heats, and at 50 it is cut, although it was
    // switched on by hand.
    EXPECT_FALSE(levelAt(49));
    EXPECT_TRUE(levelAt(50));
    EXPECT_EQ(levels({kPin, kOtherPin}), "10");
}

TEST_F(Heat, PulsesAtItsPercentageUntilItIsCutOff)
{
    load({heater(kPin, 1000)});
    levelAt(0);
    // 3 degrees lies between the thresholds, so the heater stays on, now pulsing for half of its
    // 1000 ms cycle.
    levelAt(3);
    EXPECT_TRUE(staysFor(kPin, true, 500ms, 25ms));
    // With a cycle set, the on/off value is a percentage: 20 gives 200 ms on and 800 ms off.
    EXPECT_EQ(transform(kByHand, kHousing, 20), 0);
    levelAt(49);
    EXPECT_TRUE(staysFor(kPin, true, 200ms, 10ms));
    EXPECT_TRUE(staysFor(kPin, false, 800ms, 40ms));

    EXPECT_FALSE(levelAt(50));
    // Three cycles without an edge show that the pulsing has stopped, and not just that the pin
    // was sampled in an off phase.
    board.pin(kPin).clearHistory();
    sleep(3s);
    EXPECT_EQ(board.pin(kPin).levels(), "");
}

TEST_F(Heat, EndsAnOnPhaseAtOnceWhenSetToZero)
{
    ZEL_HeatCfg yielding = heater(kPin, 1000);
    yielding.disableSetStatus = 2;
    load({yielding});
    const Device heat("zelHeat");
    // Waits for an on phase, sends the request and looks at the pin without sleeping in between,
    // so a heater that merely finished its phase would fail. The 12 s cover a whole regulation
    // round.
    const auto cutsAnOnPhase = [&](const std::function<void()> &request) {
        EXPECT_TRUE(waitUntil([&] { return board.pin(kPin).level(); }, 12s));
        request();
        return !board.pin(kPin).level();
    };

    EXPECT_EQ(heat.send(kSet, 30), 0);
    EXPECT_TRUE(cutsAnOnPhase([&] { heat.send(kSet, 0); }));
    sensor.sense(0);
    // Ending the suspension lets the regulation switch the heater on again at 0 degrees, so that
    // there is a new on phase to cut.
    board.callInternal("ZEL_heatSetStatus", 0);
    EXPECT_TRUE(cutsAnOnPhase([&] { board.callInternal("ZEL_heatSetStatus", 1); }));
    board.pin(kPin).clearHistory();
    sleep(3s);
    EXPECT_EQ(board.pin(kPin).levels(), "");
}

TEST_F(Heat, WaitsForTheApplicationsTemperatureWithoutAPort)
{
    ZEL_HeatCfg blind = heater();
    blind.gpio.tempPort = kNoPort;
    blind.capBits = 4;
    load({heater(kOtherPin), blind});
    const Device heat("zelHeat");
    // The first word comes back as it was, and the second gets the bits of the heater without a
    // port. The bit of the heater that has a port is not among them.
    EXPECT_EQ(heat.query(kAutoCap, words({7, 0})), words({7, 4}));
    EXPECT_EQ(heat.send(kSet, 1), 0);
    // No temperature has been given yet, so the heater keeps the state it was set to, though the
    // sensor's 20 degrees would turn it off.
    EXPECT_TRUE(levelAt(20));
    // The 5 degrees given here reach the upper threshold and turn it off; the sensor's -20 in the
    // next step has no say.
    EXPECT_EQ(heat.send(kCurTemp, HeatCurTempParam{4, 5, 0}), 0);
    EXPECT_FALSE(levelAt(-20));
}

TEST_F(Heat, StaysOffWhileALampSuspendsIt)
{
    ZEL_HeatCfg yielding = heater();
    // With 2 the heater stays off, even in the cold, until ZEL_heatSetStatus is called with 0.
    yielding.disableSetStatus = 2;
    load({yielding});
    EXPECT_FALSE(levelAt(-5));
    board.callInternal("ZEL_heatSetStatus", 0);
    EXPECT_TRUE(levelAt(-5));
    board.callInternal("ZEL_heatSetStatus", 1);
    // The suspension acts at once, without waiting for a round, and the next cold round must not
    // undo it.
    EXPECT_FALSE(board.pin(kPin).level());
    EXPECT_FALSE(levelAt(-5));
}

TEST_F(Heat, HeatsDisksForHalfAnHourAndThenRestsAsLong)
{
    load({diskHeater(kPin), diskHeater(kOtherPin)});
    const auto command = [&](u32 onOff) {
        EXPECT_EQ(transform(kDiskMode, kDisk, onOff), 0);
        return levels({kPin, kOtherPin});
    };
    EXPECT_EQ(command(1), "11");
    // The limit is 1800 s: at 1795 s both still heat, and at 1805 s both are off.
    sleep(1795s);
    EXPECT_EQ(levels({kPin, kOtherPin}), "11");
    sleep(10s);
    EXPECT_EQ(levels({kPin, kOtherPin}), "00");
    // 3595 s after the start the rest has 5 s to go. The command still returns 0, so a caller
    // cannot tell from the result that nothing was switched on.
    sleep(1790s);
    EXPECT_EQ(command(1), "00");
    sleep(10s);

    // Each command counts once for each heater, and twelve count in a period.
    for (int i = 0; i < 7; ++i) {
        // Six on-commands for two heaters make the twelve, and the seventh has no effect. The
        // off-commands in between do not count, or the limit would come sooner.
        EXPECT_EQ(command(1), i < 6 ? "11" : "00") << i;
        EXPECT_EQ(command(0), "00");
    }
    // Heaters switched on by hand get past the used-up count, and the disk mode's off-command that
    // follows leaves them on.
    EXPECT_EQ(transform(kByHand, kDisk, 1), 0);
    EXPECT_EQ(command(0), "11");
}

// Whichever heater starts a period, one timer ends it, and later the ban.
TEST_F(Heat, TimesEachDiskPeriodByOneTimer)
{
    load({diskHeater(kPin), diskHeater(kOtherPin)});
    // "t" with a heater's number starts disk heating on that heater alone.
    const auto command = [&](const char *text) {
        EXPECT_GT(writeProc(kProcFile, text), 0);
        return levels({kPin, kOtherPin});
    };
    EXPECT_EQ(command("t 0"), "10");
    // Longer than the half hour of heat and the half hour of rest together, so heater 1 starts a
    // period of its own.
    sleep(4200s);
    EXPECT_EQ(command("t 1"), "01");
    sleep(1795s);
    EXPECT_EQ(levels({kPin, kOtherPin}), "01");
    sleep(10s);
    EXPECT_EQ(levels({kPin, kOtherPin}), "00");
    // 1805 s and 1780 s make 3585 s, still within the rest; 20 s more take it past 3600 s.
    sleep(1780s);
    EXPECT_EQ(command("t 1"), "00");
    sleep(20s);
    EXPECT_EQ(command("t 1"), "01");
}

// Any heater with the disk bit takes the on-commands of a period that another one started.
TEST_F(Heat, EndsADiskPeriodOnEveryHeaterThatItTurnedOn)
{
    ZEL_HeatCfg alsoHousing = diskHeater(kOtherPin);
    // The disk bit is one of two here, so the timer has to find the heater by its bit and not by
    // an exact match.
    alsoHousing.capBits = kDisk | kHousing;
    load({diskHeater(kPin), alsoHousing});
    EXPECT_EQ(transform(kDiskMode, kDisk, 1), 0);
    EXPECT_EQ(levels({kPin, kOtherPin}), "11");
    sleep(1805s);
    EXPECT_EQ(levels({kPin, kOtherPin}), "00");
}

TEST_F(Heat, EndsDiskHeatingUnderPowerControlToo)
{
    ZEL_HeatCfg pulsed = diskHeater(kPin);
    pulsed.gpio.cycleMs = 60000;  // slots long enough for the half hour to pass quickly
    load({pulsed});
    // 30 percent of the 60 s cycle is 18 s of heat, so this heater has edges in each cycle while
    // it runs.
    EXPECT_EQ(Device("zelHeat").send(kSet, 30), 0);
    EXPECT_EQ(transform(kDiskMode, kDisk, 1), 0);
    sleep(1805s);
    board.pin(kPin).clearHistory();
    // Two and a half cycles: a heater that was still pulsing would show edges in this time.
    sleep(150s);
    EXPECT_EQ(board.pin(kPin).levels(), "");
    EXPECT_FALSE(board.pin(kPin).level());
}

TEST_F(Heat, PowersDisksAndTakesProcCommands)
{
    ZEL_HeatCfg powered = diskHeater(kPin);
    powered.gpio.diskGpio = kPowerPin;
    load({powered, diskHeater(kOtherPin)});
    const Time begin = now();
    EXPECT_EQ(Device("zelHeat").send(kDiskPower, HeatManuSetParam{1}), 0);
    // The command returns only after about 24 s, so its caller is held up for that long.
    EXPECT_TRUE(near(now() - begin, 24s));
    EXPECT_TRUE(board.pin(kPowerPin).level());

    // A heater number that does not exist fails the write, whereas the incomplete or unknown
    // commands after it count as written and switch nothing.
    for (const char *text : {"s 2 1", "s -1 1", "t 2"})
        EXPECT_EQ(writeProc(kProcFile, text), -1) << text;
    for (const char *text : {"s 0", "t", "x"})
        EXPECT_GT(writeProc(kProcFile, text), 0) << text;
    EXPECT_EQ(board.logCount("command error!!"), 3u);
    EXPECT_EQ(levels({kPin, kOtherPin}), "00");
    writeProc(kProcFile, "t 1");
    EXPECT_EQ(levels({kPin, kOtherPin}), "01");
    writeProc(kProcFile, "s 0 1");
    board.callInternal("ZEL_heatSetStatus", 1);
    // The suspension leaves both pins on; it shows in the report as needStop.
    EXPECT_EQ(levels({kPin, kOtherPin}), "11");
    writeProc(kProcFile, "r");
    EXPECT_TRUE(board.logged("needStop = 1"));
    EXPECT_TRUE(board.logged("port0 temperature : 20.0"));
}

TEST_F(Heat, FailsAtAHeaterThatWasNotCreatedAndOnBadRequests)
{
    ZEL_HeatCfg driverless = heater(), timerless = heater(kOtherPin), broken = diskHeater(kPin);
    driverless.type = 0;
    timerless.capBits = kDisk | kHousing;
    broken.gpio.diskGpio = kPowerPin;
    board.pin(kPowerPin).failClaim();
    // The first heater has no driver, and the last one loses its disk power pin and is not
    // created, which is why pin 38 stays unclaimed.
    load({driverless, timerless, broken});
    EXPECT_FALSE(board.pin(kPin).isClaimed());

    const Device heat("zelHeat");
    EXPECT_EQ(transform(kDiskMode, kDisk, 1), -1);
    EXPECT_TRUE(board.logged("start heat timer failed !"));
    EXPECT_EQ(heat.send(kSet, 1), -1);
    EXPECT_TRUE(board.logged("hHeat is null!"));
    // The failed commands are not rolled back: the heater in the middle was switched on and stays
    // on.
    EXPECT_EQ(levels({kPin, kOtherPin}), "01");
    for (u32 command = kTransform; command <= kSet; ++command)
        EXPECT_EQ(heat.ioctl(command, kWildPointer), -1);
    EXPECT_EQ(heat.send(kSet + 1, 0), -1);
}

TEST_F(Heat, GoesOffWithoutATemperatureRecord)
{
    // The fixture's load() is passed over on purpose: the sensor is on the bus, but no temperature
    // module is configured to read it.
    board.configure(zel::ModuleId::Heat, heater());
    board.load();
    EXPECT_EQ(Device("zelHeat").send(kSet, 1), 0);
    EXPECT_FALSE(levelAt(-5));
}

TEST_F(Heat, SwitchesThroughTheMicrocontroller)
{
    // Open and close differ in the fourth byte, 02 or 03. The byte before the closing aa is the
    // sum of those ahead of it: 5a + 00 + 02 + 02 + 03 = 61, and 62 for close.
    const Bytes open = hex("5a 00 02 02 03 61 aa"), close = hex("5a 00 02 03 03 62 aa");
    auto &mcu = board.attach<I2cMcu>(kBus, I2cMcu::kAddress);
    // The answer holds 0x19, which is 25 degrees: low enough to open at a floor of 25, and high
    // enough to close once the upper threshold is 25.
    mcu.answers[1] = hex("00 19");
    describe({onI2c(1)});
    load({{.type = 3,
           .upperTemp = 30,
           .floorTemp = 25,
           .mcuChannel = 0x103,
           .disableSetStatus = 1,
           .capBits = kHousing}});
    const auto sentInARound = [&] {
        mcu.port().clear();
        sleep(kRound);
        return mcu.port().writes();
    };
    EXPECT_THAT(sentInARound(), testing::Contains(open));
    EXPECT_EQ(Device("zelHeat").send(kTransform, HeatTransformParam{kThresholds, kHousing, 25, 20}), 0);
    EXPECT_THAT(sentInARound(), testing::Contains(close));

    EXPECT_EQ(transform(kByHand, kHousing, 1), 0);
    EXPECT_THAT(mcu.port().writes(), testing::Contains(open));
    // After a switch by hand the rounds send neither frame, so the regulation does not work
    // against it.
    EXPECT_THAT(sentInARound(), testing::Not(testing::Contains(testing::AnyOf(open, close))));
    writeProc(kProcFile, "r");
    EXPECT_TRUE(board.logged("upperTemp   : 60"));

    mcu.port().clear();
    board.unload();
    EXPECT_THAT(mcu.port().writes(), testing::Contains(close)) << "nothing regulates it after the unload";
}

// The microcontroller's heater has no auto capability, current temperature or disk power, and the second heater has no
// driver at all: each command, a round and a lamp's suspension go past them to the GPIO heater that has the operation.
TEST_F(Heat, EachCommandReachesTheHeatersThatHaveItsOperationWhateverComesBefore)
{
    auto &mcu = board.attach<I2cMcu>(kBus, I2cMcu::kAddress);
    mcu.answers[1] = hex("00 19");
    describe({onI2c(1)});
    // This disk heater comes from heater() and so keeps its regulating thread, unlike those of
    // diskHeater().
    ZEL_HeatCfg driverless = heater(kOtherPin), disk = heater();
    driverless.type = 0;
    driverless.disableSetStatus = 0;
    disk.gpio.tempPort = kNoPort;
    disk.gpio.diskGpio = kPowerPin;
    disk.capBits = kDisk;
    load(
        {{.type = 3, .upperTemp = 30, .floorTemp = 25, .mcuChannel = 0x103, .disableSetStatus = 1, .capBits = kHousing},
         driverless,
         disk});
    const Device heat("zelHeat");

    // The 0xEE must be overwritten by the answer, and the 7 must come back unchanged.
    EXPECT_EQ(heat.query(kAutoCap, words({7, 0xEE})), words({7, kDisk}));
    // The bits name the microcontroller's heater too, which cannot take a temperature; the command
    // succeeds nevertheless.
    EXPECT_EQ(heat.send(kCurTemp, HeatCurTempParam{kDisk | kHousing, -20, 0}), 0);
    board.callInternal("ZEL_heatSetStatus", 0);
    EXPECT_TRUE(levelAt(20)) << "the GPIO heater regulates by the temperature that the command gave it";
    EXPECT_EQ(heat.send(kDiskPower, HeatManuSetParam{1}), 0);
    EXPECT_TRUE(board.pin(kPowerPin).level());

    mcu.port().clear();
    EXPECT_EQ(heat.send(kSet, 0), 0);
    EXPECT_FALSE(board.pin(kPin).level());
    // Switching off reaches both kinds in one command: the pin goes low and the microcontroller
    // gets its close frame.
    EXPECT_THAT(mcu.port().writes(), testing::Contains(hex("5a 00 02 03 03 62 aa")));

    EXPECT_EQ(heat.send(kSet, 1), 0);
    board.callInternal("ZEL_heatSetStatus", 1);
    EXPECT_FALSE(board.pin(kPin).level());
}

using Fan = PanelTest;

TEST_F(Fan, StartsInStateOneAndIsFoundByItsPortId)
{
    constexpr u32 kGet = 35, kSetFan = 36;
    // The third value is the pin's level in state 0, so in state 1 pin 8 is high and pin 9 low.
    // 0x1008 is pin 8 with a higher bit set.
    board.configure(zel::ModuleId::Fan, ZEL_FanCfg{{{2, 0x1008, 0}, {1, 9, 1}, {3, 0xffff, 0}, {4}}});
    board.load();
    EXPECT_EQ(levels({8, 9}), "10");
    // The 7 is the caller's own value for the state, so an answer that leaves it alone can be told
    // from a real 0 or 1.
    const auto state = [](u32 port) { return Device("zelMisc").query(command(kGet), std::array{port, 7U})[1]; };
    EXPECT_EQ(state(2), 1u);
    // The fan has no pin: the request succeeds and the 7 stays.
    EXPECT_EQ(state(3), 7u);

    EXPECT_EQ(request(kSetFan, {2, 0}), 0);
    EXPECT_EQ(request(kSetFan, {1, 0}), 0);
    EXPECT_EQ(levels({8, 9}), "01");
    EXPECT_EQ(state(1), 0u);
    // Any value but 0 counts as on, as the 5 does here.
    EXPECT_EQ(request(kSetFan, {2, 5}), 0);
    EXPECT_TRUE(board.pin(8).level());
    for (const u32 port : {0, 4})
        EXPECT_EQ(request(kSetFan, {port, 1}), -1);
    board.pin(8).failLevel();
    EXPECT_EQ(request(kGet, {2}), -1);
}

TEST_F(Fan, OneWhosePinCannotBeClaimedLeavesTheOthersWorking)
{
    constexpr u32 kSetFan = 36;
    board.pin(8).failClaim();
    board.configure(zel::ModuleId::Fan, ZEL_FanCfg{{{2, 0x1008, 0}, {1, 9, 1}, {4}}});
    board.load();
    // The message prints the configured value whole: 4104 is 0x1008, though the pin is 8.
    EXPECT_TRUE(board.logged("Get gpio 4104 failed !"));
    EXPECT_TRUE(board.logged("FAN0_init failed !"));
    EXPECT_EQ(request(kSetFan, {1, 0}), 0);
    EXPECT_TRUE(board.pin(9).level());
}

}  // namespace
}  // namespace rig
