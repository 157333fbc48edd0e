// IR-cut filters that are thrown by pulses: behind a BA6208, or a DRV8835 without an IR-ctl pin.
#include "tests/optics/ircut_fixture.h"

using namespace rig;

namespace {

// Sends mode commands to the opened device and compares the pulses on the bridge pins, written out
// as text, with the expected ones. Pin levels and the driver's memory of being in fog carry over
// from one command to the next, so the order within a script is part of the test.
class IrcutLatching : public IrcutTest {
protected:
    using Script = std::initializer_list<std::pair<u32, const char *>>;

    // waveform() returns what happened since its last call, so pulses made by the open count
    // towards the first command unless a test collects them beforehand.
    void expectWaveforms(Script script)
    {
        int index = 0;
        for (const auto &[mode, expected] : script) {
            EXPECT_EQ(run(mode), 0);
            EXPECT_EQ(waveform(), expected) << "command " << index++;
        }
    }
};

TEST_F(IrcutLatching, Ba6208PulsesItsBridgeAndMayPowerItFirst)
{
    load({filter(1)});
    EXPECT_FALSE(anyPinClaimed());
    device.emplace("zelIRCut");
    expectWaveforms({{kDay, "B+ 200 B-"}, {kFog, ""}, {kCw, ""}, {kNight, "A+ 200 A-"}});
    EXPECT_TRUE(board.logged("Defog Mode Not support!"));
    EXPECT_FALSE(board.pin(18).isClaimed());
    EXPECT_EQ(run(kZero), -1);

    ZEL_IrcutCfg powered = filter(10);
    load({powered});
    EXPECT_EQ(Device::tryOpen("zelIRCut"), -1);
    EXPECT_TRUE(board.logged("Fail to get gpio4095!"));
    powered.enableGpio = 20;
    open({powered});
    // E falls less than 5 ms after B, which waveform() rounds down to no pause.
    expectWaveforms({{kDay, "E+ 10 B+ 200 B- E-"}, {kNight, "E+ 10 A+ 200 A- E-"}});
}

TEST_F(IrcutLatching, Ba6208ReachesFogFromNightAndLeavesItFirst)
{
    const struct {
        u32 type;
        const char *product, *open, *enter, *leave;
    } kCases[] = {
        {5, "Any", "D+", "D-", "D+"},
        {6, "Any", "D-", "D+", "D-"},
        {7, "Mirtalo", "", "C+ D+", "C- D-"},
        {7, "Sobrekin", "", "C+ D+", "C- D-"},
        {7, "Plenvoti", "", "D+ 2000 D-", "C+ 2000 C-"},
        {7, "Any", "", "D+ 750 D- 1500 D+ 750 D-", "C+ 750 C-"},
        {8, "Any", "C+", "D+", "D-"},
    };
    for (const auto &test : kCases) {
        SCOPED_TRACE(std::to_string(test.type) + test.product);
        board.hwid.product = test.product;
        open({filter(test.type)});
        EXPECT_EQ(waveform(), test.open);
        // Leaving fog comes before the day or night pulse: type 5 goes to day with "D+ B+ 200 B-".
        // Entering it from day needs the night pulse first, "A+ 200 A- D-", but straight after an
        // open it does not.
        const std::string fromFog = test.leave + std::string(" B+ 200 B-");
        const std::string fromDay = std::string("A+ 200 A- ") + test.enter;
        const std::string toNight = test.leave + std::string(" A+ 200 A-");
        expectWaveforms(
            {{kFog, test.enter}, {kDay, fromFog.c_str()}, {kFog, fromDay.c_str()}, {kNight, toNight.c_str()}});
    }
}

TEST_F(IrcutLatching, Ba6208JogsItsDefogMotorAndForgetsFogAtAReopen)
{
    open({filter(7)});
    expectWaveforms({{kCw, "C+ 750 C-"}, {kCcw, "D+ 750 D-"}, {kFog, "D+ 750 D- 1500 D+ 750 D-"}});
    device.reset();
    device.emplace("zelIRCut");
    expectWaveforms({{kDay, "B+ 200 B-"}});
}

TEST_F(IrcutLatching, Drv8835OpensToDayAndPassesNightOnTheWayToFog)
{
    open({filter(4)});
    EXPECT_EQ(waveform(), "C+ 300 C- A+ 300 A-");
    // Day after fog, zero and cw still starts with the C pulse, while day after fog and ccw has
    // the A pulse alone.
    expectWaveforms({{kNight, "B+ 300 B-"},
                     {kFog, "D+ 300 D-"},
                     {kZero, ""},
                     {kCw, ""},
                     {kDay, "C+ 300 C- A+ 300 A-"},
                     {kFog, "B+ 300 B- D+ 300 D-"},
                     {kCcw, ""},
                     {kDay, "A+ 300 A-"}});

    ZEL_IrcutCfg twoPins = filter(4);
    twoPins.bridgeGpios[2] = twoPins.bridgeGpios[3] = kNone;
    // The refused claim is not fatal here: the open succeeds and B still pulses for night.
    board.pin(17).failClaim();
    open({twoPins});
    EXPECT_EQ(waveform(), "A+ 300 A-");
    expectWaveforms({{kNight, "B+ 300 B-"}, {kFog, ""}});
}

}  // namespace
