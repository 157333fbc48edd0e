// The smart IR class and its lamps.
#include <zel/dac.h>
#include <zel/heat.h>
#include <zel/pcm.h>
#include <zel/smart_ir.h>
#include <zel/temp.h>

#include <thread>

#include "tests/chips/aa88347.h"
#include "tests/chips/thermometers.h"

using namespace rig;

namespace {

// Sends requests to the smart IR device and checks the duty, in parts of 10'000, that reaches
// simulated PWM and DAC lamps. A request is mapped into the light's range and may then be held
// back by the shutdown input or the power budget; it still returns 0, and the duty is applied once
// nothing stands in its way. The other modules have to be configured before load(). Lamps and the
// shutdown pin are claimed when the device is opened, not at the load.
constexpr u32 kSet = 0xC0045200, kState = 0xC0045201, kLambency = 0xC0045202;
constexpr u32 kPcmRegister = 0xC0045000, kPcmAlloc = 0xC0045001, kPcmFree = 0xC0045002;
constexpr u32 kShutdownPin = 30;

class SmartIr : public BoardTest {
protected:
    void load(const std::vector<ZEL_SmartIrCfg> &lights)
    {
        board.configure(zel::ModuleId::SmartIr, lights);
        board.load();
    }

    // The lamps draw on the budget as client 2, and the tests compete with them as client 0.
    void fitBudget() { board.configure(zel::ModuleId::Pcm, ZEL_PcmCfg{.totalPower = 100, .smartIrClient = 2}); }

    static int set(const Device &ir, u8 light, u32 duty, u16 percentage = 0, u8 ledType = 0)
    {
        return ir.send(kSet, SmartIrParam{20000, duty, light, ledType, percentage});
    }

    // A disabled channel counts as dark, whatever duty its state holds.
    u32 duty(u32 channel)
    {
        const PwmState state = board.pwm(channel).state();
        return state.enabled ? state.duty() : 0;
    }
};

// Light 0 maps 1000 to 2000 + 1000 * 6000 / 10'000 = 2600, but 0 stays dark and full duty goes
// through as 10'000, unless fullIsTop holds it at 8000. Light 2 first applies a percentage limited
// to 100: half of 5000 is 2500, which maps to 3500. There a percentage of 0 gives the minimum of
// 2000, not darkness. The offset of light 3 is added even to 0.
TEST_F(SmartIr, MapsDutiesIntoEachLightsRange)
{
    load({
        {.pwm = {0, 0, 1}, .minDuty = 2000, .maxDuty = 8000},
        {.pwm = {1, 0, 1}, .minDuty = 2000, .maxDuty = 8000, .fullIsTop = 1},
        {.pwm = {2, 0, 1}, .minDuty = 2000, .maxDuty = 8000, .scalesByPercentage = 1},
        {.pwm = {3, 0, 1}, .dutyOffset = 100},
        {.pwm = {4, 0, 1}},
    });
    const Device ir("zelSmartIR");
    const std::array<u32, 4> cases[] = {
        // light, duty, percentage, driven
        {0, 5000, 0, 5000},  {0, 1000, 0, 2600},     {0, 10000, 0, 10000}, {0, 0, 0, 0},
        {1, 20000, 0, 8000}, {2, 10000, 50, 5000},   {2, 5000, 50, 3500},  {2, 10000, 150, 10000},
        {2, 5000, 0, 2000},  {2, 5000, 65535, 5000}, {3, 0, 0, 100},       {3, 700, 0, 800},
    };
    for (const auto &[light, wanted, percentage, driven] : cases) {
        EXPECT_EQ(set(ir, light, wanted, percentage), 0);
        EXPECT_EQ(duty(light), driven) << light << " " << wanted << " " << percentage;
    }
    EXPECT_EQ(board.pwm(0).state().hertz(), 20000u);

    ir.send(kLambency, 1U);
    // For LED types 2, 7 and 8 the lambency mode maps into 100 to 500: 5000 becomes 100 + 5000 *
    // 400 / 10'000 = 300. A request of 19 is still dark and 20 gives the minimum. Type 3 is not
    // affected.
    for (const auto &[wanted, ledType, driven] :
         {std::array<u32, 3>{5000, 7, 300}, {10000, 2, 500}, {19, 9, 0}, {20, 8, 100}, {5000, 3, 5000}}) {
        set(ir, 4, wanted, 0, ledType);
        EXPECT_EQ(duty(4), driven) << wanted;
    }
    EXPECT_EQ(set(ir, 5, 1), -1);
    EXPECT_EQ(ir.send(kSet, SmartIrParam{.frequency = 0, .duty = 1}), -1);
    EXPECT_EQ(ir.ioctl(kSet, kWildPointer), -1);
}

TEST_F(SmartIr, ListsLightsThatItDoesNotDrive)
{
    load({
        {.pwm = {0}, .ledType = 5, .flagged = 1, .use = 1},
        {.type = 4, .pwm = {1}, .ledType = 6},
        {.pwm = {2}, .ledType = 7, .external = 3, .flagged = 1, .feature = 9},
        {.type = 255},
        {.pwm = {3}},
    });
    const Device ir("zelSmartIR");
    // Type 255 ends the list, so the fifth entry is not counted. In 0x0509 the low byte is the
    // feature, and the high byte has one bit for each flagged light: lights 0 and 2 make binary
    // 101.
    EXPECT_EQ(ir.query(kState, Bytes(44)), words({3, 5, 6, 7, 0, 0, 0, 3, 0x0509, 0, 0}));
    for (const u8 light : {0, 1, 2}) {
        EXPECT_EQ(set(ir, light, 5000), 0);
        EXPECT_TRUE(board.pwm(light).history().empty());
    }
}

TEST_F(SmartIr, KeepsDacLampsOfOneChannelNumberApart)
{
    auto &first = board.attach<Aa88347>(0, 0);
    auto &second = board.attach<Aa88347>(0, 1);
    const auto chip = [](u32 cs) { return ZEL_DacChipCfg{.aa88347 = {.cs = cs, .bitLen = 16, .freq = 1'000'000}}; };
    board.configure(zel::ModuleId::Dac, ZEL_DacCfg{.chips = {chip(0), chip(1)}, .chipCount = 2});
    load({{.type = 1, .dac = {0, 3}}, {.type = 1, .dac = {1, 3}}, {.type = 1, .dac = {1, 200}}});

    Device ir("zelSmartIR");
    set(ir, 0, 10000);
    set(ir, 1, 40);
    EXPECT_EQ(set(ir, 2, 40), -1);
    ir.close();
    // Read after the close, which leaves DAC lamps at their level. For the second lamp, 40 * 255 /
    // 10'000 is 1.02, cut to 1.
    EXPECT_EQ(first.output(3), 255);
    EXPECT_EQ(second.output(3), 1);
}

TEST_F(SmartIr, AFailedOpenLeavesNothingOpen)
{
    load({{.pwm = {0}, .shutdown = {1, kShutdownPin, 1}}, {.pwmIds = {1, 2}, .pwmCount = 2}});
    // Taken between the load and the first open, so a claim left behind by either failed open
    // shows as a difference.
    const auto idle = Board::resources();
    board.pwm(2).failClaim();
    EXPECT_EQ(Device::tryOpen("zelSmartIR"), -1);
    board.pwm(2).failClaim(false);
    board.pin(kShutdownPin).failInterrupt();
    EXPECT_EQ(Device::tryOpen("zelSmartIR"), -1);
    EXPECT_EQ(Board::resources(), idle);
    board.pin(kShutdownPin).failInterrupt(false);
    EXPECT_EQ(Device::tryOpen("zelSmartIR"), 0);

    board.unload();
    load({{.pwmCount = 9}});
    EXPECT_EQ(Device::tryOpen("zelSmartIR"), -1);
}

// Client 0 holds 50 of 100, so lights 0 to 2 are parked, while light 3 with its budgetRule of 2 is
// lit at once. Light 2 is withdrawn while it waits and must stay dark. The lit lamps together hold
// the whole budget, so switching off light 0 frees nothing until light 1 is dark too.
TEST_F(SmartIr, WaitsForTheBudgetAndForgetsARequestThatWasWithdrawn)
{
    board.hwid[Hwid::Line] = Hwid::Jy;
    fitBudget();
    load({{.pwm = {0, 0, 1}}, {.pwm = {1, 0, 1}}, {.pwm = {2, 0, 1}}, {.pwm = {3, 0, 1}, .budgetRule = 2}});
    const Device ir("zelSmartIR");
    const Device pcm("zelPcm");
    pcm.send(kPcmRegister, PcmParam{0});
    ASSERT_EQ(pcm.send(kPcmAlloc, PcmParam{0, 50}), 0);

    for (const u8 light : {0, 1, 2, 3})
        EXPECT_EQ(set(ir, light, 6000), 0);
    set(ir, 2, 0);
    sleep(2500ms);
    EXPECT_EQ((std::array{duty(0), duty(1), duty(2), duty(3)}), (std::array{0U, 0U, 0U, 6000U}));
    pcm.send(kPcmFree, PcmParam{0});
    // Parked requests are tried again in the background, so the lamps need a moment after the
    // budget is freed.
    sleep(1100ms);
    EXPECT_EQ((std::array{duty(0), duty(1), duty(2)}), (std::array{6000U, 6000U, 0U}));

    set(ir, 0, 0);
    EXPECT_EQ(pcm.send(kPcmAlloc, PcmParam{0, 1}), -1);
    set(ir, 1, 0);
    EXPECT_EQ(pcm.send(kPcmAlloc, PcmParam{0, 100}), 0);
    set(ir, 0, 6000);  // still parked at the unload
}

TEST_F(SmartIr, GivesBackTheBudgetOnlyOnceTheLampIsDark)
{
    fitBudget();
    load({{.pwm = {0, 0, 1}}, {.pwmIds = {1, 2}, .pwmCount = 2, .pwmDelayMs = 200}});
    const Device ir("zelSmartIR");
    const Device pcm("zelPcm");
    pcm.send(kPcmRegister, PcmParam{0});

    set(ir, 0, 6000);
    board.pwm(0).failChanges();
    EXPECT_EQ(set(ir, 0, 0), -1);
    EXPECT_EQ(pcm.send(kPcmAlloc, PcmParam{0, 1}), -1) << "the lamp may still be lit";
    board.pwm(0).failChanges(false);
    EXPECT_EQ(ir.send(kSet, SmartIrParam{.frequency = 0, .duty = 0, .light = 0}), 0)
        << "a dark lamp needs no frequency";
    EXPECT_EQ(duty(0), 0u);
    EXPECT_EQ(pcm.send(kPcmAlloc, PcmParam{0, 100}), 0);
    pcm.send(kPcmFree, PcmParam{0});

    set(ir, 1, 6000);
    // Switching off blocks for the 200 ms between the two channels, so it runs in a thread while
    // the budget is tried from here.
    std::thread off([&] { EXPECT_EQ(set(ir, 1, 0), 0); });
    EXPECT_TRUE(waitUntil([&] { return duty(1) == 0; }));
    EXPECT_EQ(pcm.send(kPcmAlloc, PcmParam{0, 1}), -1);
    EXPECT_EQ(duty(2), 6000u) << "still within the delay";
    off.join();
    EXPECT_EQ(pcm.send(kPcmAlloc, PcmParam{0, 100}), 0);
}

// The budget of 99 is one short of what the lamps claim. A duty of 4000 is lit without a claim;
// 4001 needs one and is parked, which leaves the lamp at 4000.
TEST_F(SmartIr, OnNetworkCamerasADimLightNeedsNoBudget)
{
    board.configure(zel::ModuleId::Pcm, ZEL_PcmCfg{.totalPower = 99, .smartIrClient = 2});
    load({{.pwm = {0, 0, 1}, .budgetRule = 2}});
    const Device ir("zelSmartIR");
    set(ir, 0, 4000);
    set(ir, 0, 4001);
    EXPECT_EQ(duty(0), 4000u);
}

TEST_F(SmartIr, SuspendsHeatingWhileAnyLightIsOn)
{
    const Pin heater = board.pin(38);
    board.attach<Tmp75>(6, 0x48).sense(-10);
    board.configure(zel::ModuleId::Temp, ZEL_TempCfg{.at = {6, 0x48}});
    board.configure(zel::ModuleId::Heat, ZEL_HeatCfg{.type = 2, .upperTemp = 5, .gpio = {38, 1}, .capBits = 1});
    load({{.pwm = {0, 0, 1}}, {.pwm = {1, 0, 1}}});
    const Device ir("zelSmartIR");
    // Gives the heating time to act. Without such a wait, a heater found off further down would
    // prove nothing.
    sleep(11s);
    EXPECT_TRUE(heater.level());

    set(ir, 0, 5000);
    EXPECT_FALSE(heater.level());
    set(ir, 1, 5000);
    set(ir, 0, 0);
    sleep(11s);
    EXPECT_FALSE(heater.level());
    board.pwm(1).failChanges();
    EXPECT_EQ(set(ir, 1, 0), -1);
    sleep(11s);
    EXPECT_FALSE(heater.level()) << "the lamp may still be lit";
    board.pwm(1).failChanges(false);
    set(ir, 1, 0);
    sleep(11s);
    EXPECT_TRUE(heater.level());
}

TEST_F(SmartIr, GoesDarkOnTheShutdownInputAndComesBack)
{
    const Pin shutdown = board.pin(kShutdownPin);
    load({{.pwm = {0, 0, 1}, .shutdown = {1, kShutdownPin, 1}}, {.pwm = {1, 0, 1}}});
    // Raised before the open, so there is no edge to catch and the open itself has to read the
    // level.
    shutdown.drive(true);
    Device ir("zelSmartIR");
    EXPECT_EQ(set(ir, 0, 3000), 0);
    EXPECT_EQ(duty(0), 0u);
    shutdown.drive(false);
    EXPECT_TRUE(waitUntil([&] { return duty(0) == 3000; }));
    shutdown.drive(true);
    EXPECT_TRUE(waitUntil([&] { return duty(0) == 0; }));
    EXPECT_FALSE(board.logged("set smartIr params failed!")) << "a light that was never set has a frequency too";

    ir.close();
    shutdown.drive(false);
    ir = Device("zelSmartIR");
    set(ir, 1, 2000);
    EXPECT_EQ(duty(1), 2000u) << "the shutdown ended while it was closed";
}

// Channels 4, 5 and 6 start 200 ms apart, so a shutdown at 300 ms finds two lit and the third
// still due. It must darken the two at once and cancel the third, not wait for the sequence to
// end.
TEST_F(SmartIr, AShutdownCutsIntoASlowRequest)
{
    load({{.pwm = {0, 0, 1}, .pwmIds = {4, 5, 6}, .pwmCount = 3, .pwmDelayMs = 200, .shutdown = {1, kShutdownPin, 1}}});
    const Device ir("zelSmartIR");
    const Time start = now();
    after(300ms, [] { Pin(kShutdownPin).drive(true); });
    EXPECT_EQ(set(ir, 0, 5000), 0);

    const auto firstLit = [&](u32 channel) -> std::optional<Time> {
        for (const PwmState &state : board.pwm(channel).history()) {
            if (state.dutyNs != 0)
                return state.time;
        }
        return std::nullopt;
    };
    EXPECT_TRUE(near(firstLit(5).value() - firstLit(4).value(), 200ms));
    EXPECT_FALSE(firstLit(6));
    EXPECT_EQ(duty(4) + duty(5), 0u);
    EXPECT_TRUE(near(board.pwm(5).state().time - start, 300ms));
}

// Here the slow sequence is the restore after the input is released. It runs in the background, so
// the test has to sleep past the time at which channel 6 would have been lit.
TEST_F(SmartIr, AShutdownCutsIntoARestore)
{
    load({{.pwm = {0, 0, 1}, .pwmIds = {4, 5, 6}, .pwmCount = 3, .pwmDelayMs = 200, .shutdown = {1, kShutdownPin, 1}}});
    const Pin shutdown = board.pin(kShutdownPin);
    shutdown.drive(true);
    const Device ir("zelSmartIR");
    set(ir, 0, 5000);

    const Time start = now();
    shutdown.drive(false);
    after(300ms, [] { Pin(kShutdownPin).drive(true); });
    sleep(1s);
    EXPECT_EQ(board.pwm(5).history().back().duty(), 0u);
    EXPECT_TRUE(near(board.pwm(5).state().time - start, 300ms));
    EXPECT_EQ(duty(4) + duty(5), 0u);
    for (const PwmState &state : board.pwm(6).history())
        EXPECT_EQ(state.dutyNs, 0u);
}

// A line that cannot be read must not open the lamps. After "b 1" a device request returns 0
// without effect, so light 1 stays at 2500. "l 1" turns lambency on, which makes 500 of the 10000
// for LED type 2. The lamps stay lit until "c" or the unload.
TEST_F(SmartIr, TheProcFileDrivesLampsPastTheBypassUntilClosed)
{
    load({{.pwm = {0, 0, 1}, .ledType = 2, .shutdown = {1, kShutdownPin, 1}}, {.pwm = {1, 0, 1}}});
    EXPECT_EQ(writeProc("zelSmartIR", "d x"), -1);
    EXPECT_FALSE(board.pin(kShutdownPin).isClaimed());
    writeProc("zelSmartIR", "b 1");
    writeProc("zelSmartIR", "l 1");
    writeProc("zelSmartIR", "d 10000,2500\n");
    EXPECT_EQ(set(Device("zelSmartIR"), 1, 9000), 0);
    EXPECT_EQ((std::array{duty(0), duty(1), board.pwm(1).state().hertz()}), (std::array{500U, 2500U, 50000U}));
    writeProc("zelSmartIR", "c");
    EXPECT_EQ(duty(1), 0u);

    writeProc("zelSmartIR", "d 0,2500");
    board.unload();
    EXPECT_EQ(duty(1), 0u);
}

// Opening blocks while the lamp gets 8000 for 3 s and is then darkened, so the pulse is the last
// entry but one in the history.
TEST_F(SmartIr, OneProductsLampsGetAStartPulse)
{
    board.hwid.product = "Dravikel";
    load({{.pwm = {0, 0, 1}}});
    Device ir("zelSmartIR");
    const std::vector<PwmState> history = board.pwm(0).history();
    ASSERT_GE(history.size(), 2u);
    const PwmState &pulse = history[history.size() - 2];
    EXPECT_EQ(pulse.duty(), 8000u);
    EXPECT_TRUE(near(history.back().time - pulse.time, 3s));
    EXPECT_EQ(duty(0), 0u);

    ir.close();
    board.unload();
    load({{.pwm = {0, 0, 1}, .shutdown = {1, kShutdownPin, 1}}});
    board.pin(kShutdownPin).drive(true);
    // Drops the pulse of the first open, which would otherwise fail the loop below.
    board.pwm(0).clearHistory();
    const Device dark("zelSmartIR");
    for (const PwmState &state : board.pwm(0).history())
        EXPECT_EQ(state.dutyNs, 0u) << "not while the shutdown input is active";
}

TEST_F(SmartIr, AShutdownDuringAStartPulseSparesTheLaterLampsTheirs)
{
    board.hwid.product = "Dravikel";
    load({{.pwm = {0, 0, 1}, .shutdown = {1, kShutdownPin, 1}}, {.pwmIds = {1, 2}, .pwmCount = 2}});
    // Scheduled before the open, which blocks during the pulses; 1 s falls inside the 3 s of the
    // first lamp.
    after(1s, [] { Pin(kShutdownPin).drive(true); });
    const Device ir("zelSmartIR");
    EXPECT_EQ(board.pwm(0).history().back().duty(), 0u) << "the pulse that had begun ends";
    for (const u32 channel : {1, 2}) {
        for (const PwmState &state : board.pwm(channel).history())
            EXPECT_EQ(state.dutyNs, 0u) << channel;
    }
}

}  // namespace
