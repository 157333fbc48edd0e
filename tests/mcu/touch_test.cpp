// The touch panels, read through the kernel's event devices.
#include <gmock/gmock.h>
#include <linux/input.h>
#include <zel/misc.h>

#include <thread>

#include "tests/chips/ft5x0x.h"

namespace {

using namespace rig;
using testing::HasSubstr;

constexpr u32 kBus = 2, kInterrupt = 120, kReset = 121;
// A release carries no position, only the button and the pressure.
constexpr const char *kRelease = "touch=0 p=0 sync ";

// The input core drops an absolute value that equals the last one. The -1 values sent first make a
// second press at the same point show its position again.
std::string pressAt(int x, int y)
{
    return "touch=1 x=-1 y=-1 p=-1 x=" + std::to_string(x) + " y=" + std::to_string(y) + " p=100 sync ";
}

// Reading must not block, because events() reads until nothing is left.
Device openEvents(int number = 0) { return Device("input/event" + std::to_string(number), O_RDONLY | O_NONBLOCK); }

// What has come in after a short while.
std::string events(const Device &device)
{
    // The key is the event's type in the upper half and its code in the lower. An event that is
    // not listed makes at() throw, so a surprise fails the test.
    static const std::map<u32, std::string> kNames{{0x1014a, "touch"}, {0x30000, "x"}, {0x30001, "y"}, {0x30018, "p"}};
    // This is longer than the 55 ms between two slow polls, so a change is noticed even when the
    // driver polls at its slowest.
    sleep(70ms);
    std::string text;
    for (input_event event{}; device.read(&event, sizeof event) > 0;) {
        text += event.type == EV_SYN
                    ? "sync "
                    : kNames.at(event.type << 16 | event.code) + "=" + std::to_string(event.value) + " ";
    }
    return text;
}

class Touch : public BoardTest {
protected:
    void load(std::vector<ZEL_TouchpanelCfg> more = {})
    {
        board.provide("input-core");
        board.provide("evdev");
        // The fixture's own panel goes first, so it is event0 when it starts, whatever else a test
        // adds.
        more.insert(more.begin(), cfg);
        configureTouchPanels(board, more);
        board.load();
    }

    // The answer holds one 32-bit version per panel from offset 16 on; these are the first two.
    static Bytes versions() { return Device("zelMisc").query(ZEL_MISC_GET_INPUT_VERSIONS, Bytes(512)).slice(16, 8); }

    Ft5x0x &chip = board.attach<Ft5x0x>(kBus, Ft5x0x::kAddress, kInterrupt, kReset);
    ZEL_TouchpanelCfg cfg = touchPanel(0, kBus, kInterrupt, kReset);
};

TEST_F(Touch, DescribesThePanelAndReportsTheFirstPositionOfEachPress)
{
    // This leaves no NUL in the field. The name shown below is cut to 31 characters.
    std::ranges::fill(cfg.phys, 'p');
    load();
    EXPECT_EQ(board.pin(kReset).levels(), "0101");
    EXPECT_EQ(chip.port().writes(), frames("a4 00"));
    EXPECT_EQ(Device("zelTouchpanel").ioctl(1), 0);
    EXPECT_THAT(readProc("/proc/bus/input/devices"), testing::AllOf(HasSubstr("Bus=0018"), HasSubstr("Name=\"ft5x0x\""),
                                                                    HasSubstr("Phys=" + std::string(31, 'p') + "\n")));
    const Device input = openEvents();
    EXPECT_EQ(input.query<input_absinfo>(EVIOCGABS(ABS_Y)).maximum, 480);

    for (int round = 0; round < 2; ++round) {
        chip.press(300, 200);
        EXPECT_EQ(events(input), pressAt(300, 200));
        // A finger that moves while it is down reports nothing new; only the next press after a
        // release does.
        chip.press(310, 210);
        EXPECT_EQ(events(input), "");
        chip.lift();
        EXPECT_EQ(events(input), kRelease);
    }
}

TEST_F(Touch, SwapsBeforeItInvertsAndStopsAtZero)
{
    // In the first case the swap gives x = 300, y = 100, and inverting x gives 800 - 300 = 500. In
    // the second, 2 does not swap but does invert: 480 - 300 = 180. In the third, 800 - 801 and
    // 480 - 4095 are below zero and become 0.
    const std::tuple<u8, u8, u8, u16, u16, int, int> cases[] = {
        {1, 1, 0, 100, 300, 500, 100},
        {2, 0, 2, 100, 300, 100, 180},
        {0, 1, 1, 801, 4095, 0, 0},
    };
    load();
    for (const auto &[swap, invertX, invertY, rawX, rawY, x, y] : cases) {
        std::tie(cfg.swapXY, cfg.invertX, cfg.invertY) = std::tie(swap, invertX, invertY);
        configureTouchPanels(board, {cfg});
        // The settings are taken over at the load, so each case needs a new one, and the event
        // device has to be opened again after it.
        board.reload();
        const Device input = openEvents();
        chip.press(rawX, rawY);
        EXPECT_EQ(events(input), pressAt(x, y));
        chip.lift();
    }
}

TEST_F(Touch, PollsAHeldFingerFastThenSlowlyAndUnloadsUnderIt)
{
    load();
    const Device input = openEvents();
    sleep(10ms);
    chip.port().clear();
    chip.press(1, 2);
    sleep(300ms);

    std::vector<Time> polls;
    for (const Transfer &transfer : chip.port().transfers()) {
        // A reading starts with register 02, so counting these writes counts the readings.
        if (transfer.written == hex("02"))
            polls.push_back(transfer.time);
    }
    ASSERT_GT(polls.size(), 11u);
    // The first ten readings follow each other closely; from the tenth to the eleventh the gap
    // grows to about 55 ms.
    EXPECT_LT(polls[9] - polls[8], 20ms);
    EXPECT_TRUE(near(polls[10] - polls[9], 55ms, 10ms));

    board.unload();
    chip.port().clear();
    // More than three slow polls would fit into this time, so a timer left running would show up
    // as a transfer.
    sleep(200ms);
    EXPECT_EQ(chip.port().count(), 0u);
    EXPECT_FALSE(Device::exists("input/event0"));
}

TEST_F(Touch, InInterruptModeReadsOnEdgesAloneAndDropsAPressThatComesTooSoon)
{
    cfg.interruptMode = 1;
    cfg.minClickInterval = 300;
    load();
    const Device input = openEvents();
    writeProc("zelTouchpanel", "-O");

    chip.press(5, 6);
    EXPECT_EQ(events(input), pressAt(5, 6));
    EXPECT_EQ(board.logCount("[zel] x=5 y=6 press=100 pen down \n"), 1u);
    // Lifting the finger alone gives no edge that starts a reading. The release is seen only when
    // the line is driven low below.
    chip.lift();
    EXPECT_EQ(events(input), "");
    chip.interrupt.drive(false);
    EXPECT_EQ(events(input), kRelease);
    EXPECT_TRUE(board.logged("[zel] x=5 y=6 press=0 pen up \n"));

    chip.lift();
    chip.press(7, 8);
    // Three calls of events() have passed since the first press, about 210 ms, which is less than
    // the 300 set above. The log line therefore starts its interval with a 2.
    EXPECT_EQ(events(input), "");
    EXPECT_TRUE(board.logged("touch is too frequency, interval:2"));
    // With the 70 ms of the last events() this brings the time since the first press to about 380,
    // past the limit, so the same press is now reported.
    sleep(100ms);
    writeProc("zelTouchpanel", "-c");
    chip.lift();
    chip.press(7, 8);
    EXPECT_EQ(events(input), pressAt(7, 8));
    EXPECT_FALSE(board.logged("x=7 y=8"));
}

TEST_F(Touch, ReadsAtMostFivePointsInTheModeThatReportsNone)
{
    cfg.reportMode = 1;
    cfg.interruptMode = 1;
    load();
    EXPECT_THAT(readProc("/proc/bus/input/devices"), HasSubstr("B: EV=3\n"));  // no EV_ABS, since it has no axes
    const Device input = openEvents();
    sleep(10ms);
    chip.port().clear();
    // The register claims 15 points.
    chip.regs.put(0x02, hex("0f 00"));
    chip.interrupt.drive(false);

    EXPECT_EQ(events(input), "");
    Bytes registers;
    for (const Transfer &transfer : chip.port().transfers())
        registers += transfer.written;
    // After the count in 02 come five pairs of position registers, 6 apart: 03 and 05 up to 1b and
    // 1d. The limit is five points, however many the chip claims.
    EXPECT_EQ(registers, hex("02 03 05 09 0b 0f 11 15 17 1b 1d"));
}

TEST_F(Touch, RunsTwoChipsAndSkipsEntriesThatNameNone)
{
    auto &second = board.attach<Ft5x0x>(3, Ft5x0x::kAddress, 122, 123);
    second.regs[0xa6] = 0x21;
    // The entries on bus 4 have no chip attached. The panel on bus 3 still becomes the second one,
    // with the second version and event1.
    load({touchPanel(5, 4, 1, 2),
          touchPanel(1, 4, 1, 2),
          touchPanel(3, 3, 122, 123),
          {.chipId = 0xffff},
          touchPanel(0, 4, 1, 2)});
    EXPECT_TRUE(board.logged("touchpanelId 5 too large !"));
    EXPECT_EQ(versions(), words({0x13, 0x21}));

    const Device first = openEvents(0), other = openEvents(1);
    second.press(9, 10);
    EXPECT_EQ(events(other), pressAt(9, 10));
    EXPECT_EQ(events(first), "");

    readProc("zelTouchpanel");
    EXPECT_TRUE(board.logged("[zel] [0xa6] = 0x21\n"));
    // Each running panel prints its registers up to 0xff once, so two such lines mean two panels.
    EXPECT_EQ(board.logCount("[zel] [0xff] = 0x0\n"), 2u);
}

TEST_F(Touch, ResetsAChipThatForgetsItsModeOrFallsSilent)
{
    board.provide("diagnostics");
    load();
    // The load pulses the reset pin too; without this its levels would be taken for a reset by the
    // state check.
    board.pin(kReset).clearHistory();
    sleep(2500ms);
    EXPECT_EQ(board.pin(kReset).levels(), "");

    // Only a reset followed by a new write of the mode brings the register back to 0. This
    // recovery raises no fault, unlike the silence further down.
    chip.regs[0xa4] = 1;
    EXPECT_TRUE(waitUntil([&] { return chip.regs[0xa4] == 0; }));
    EXPECT_TRUE(waited(board.pin(kReset).pulses(false).at(0), 5ms));
    sleep(100ms);
    EXPECT_TRUE(board.faults().empty());

    chip.port().failAll();
    sleep(1500ms);
    EXPECT_EQ(board.logCount("write FT5X0X_INTERRUPT_MODE error"), 3u);
    EXPECT_EQ(board.faults(), (std::set<u32>{0x50300010, 0x50300011}));
}

TEST_F(Touch, AnUpgradeHasTheChipToItself)
{
    load();
    const Device input = openEvents();
    chip.press(1, 2);
    EXPECT_EQ(events(input), pressAt(1, 2));
    EXPECT_EQ(board.callInternal("ZEL_upgradeTouchBegin", 0, 0), 0);
    EXPECT_FALSE(chip.interrupt.isClaimed());
    // The finger is still down, so the release comes from the start of the upgrade and not from
    // the chip.
    EXPECT_EQ(events(input), kRelease);

    chip.port().clear();
    const Bytes tooLong(257);
    // The first byte names the register to start from and stays as it is. The three others are
    // filled from a4, a5 and a6: the 55 66 just written and the version 13.
    Bytes answer = hex("a4 00 00 00");
    EXPECT_EQ(board.callInternal("ZEL_upgradeTouchWrite", in(hex("a4 55 66")), 3, 0), 0);
    EXPECT_EQ(board.callInternal("ZEL_upgradeTouchRead", out(answer), 4, 0), 0);
    EXPECT_EQ(answer, hex("a4 55 66 13"));
    EXPECT_EQ(board.callInternal("ZEL_upgradeTouchWrite", in(tooLong), 257, 0), -1);
    EXPECT_EQ(board.callInternal("ZEL_upgradeTouchWrite", nullptr, 1, 0), -1);
    for (const auto &[length, chipId] : {std::pair{0, 0}, {4, 3}, {4, 5}})
        EXPECT_EQ(board.callInternal("ZEL_upgradeTouchRead", out(answer), length, chipId), -1);
    sleep(3s);
    // Two transfers are all there is in 3 s: the refused calls never reach the bus, and the state
    // check leaves a4 at 55 until the upgrade ends.
    EXPECT_EQ(chip.port().trace(), "w a4 55 66 | w a4 r 55 66 13");

    EXPECT_EQ(board.callInternal("ZEL_upgradeTouchEnd", 0, 0), 0);
    EXPECT_TRUE(waitUntil([&] { return chip.regs[0xa4] == 0; }));
    EXPECT_FALSE(chip.interrupt.interruptEnabled());
}

// No interrupt comes during the upgrade, so none can tell of the release.
TEST_F(Touch, AnUpgradeWaitsForTheReadingUnderWayAndThenLiftsThePen)
{
    cfg.interruptMode = 1;
    load();
    const Device input = openEvents();
    chip.port().slow(50ms);
    chip.port().clear();
    chip.press(1, 2);
    ASSERT_TRUE(waitUntil([&] { return !chip.port().transfers().empty(); }));
    // Only the count has been read, and the position registers are still to come, so the upgrade
    // begins in the middle of a reading.
    ASSERT_EQ(chip.port().trace(), "w 02 r 01");

    EXPECT_EQ(board.callInternal("ZEL_upgradeTouchBegin", 0, 0), 0);
    chip.port().clear();
    sleep(300ms);
    EXPECT_EQ(chip.port().count(), 0u);
    EXPECT_EQ(events(input), pressAt(1, 2) + kRelease);
}

// The unload waits for the reading under way; by then the chip's interrupt is off, so an edge finds no work item.
TEST_F(Touch, TheUnloadSwitchesTheInterruptOffBeforeItWaitsForTheWorkItem)
{
    cfg.interruptMode = 1;
    load();
    chip.port().clear();
    ASSERT_TRUE(waitUntil([&] { return !chip.port().transfers().empty(); }, 2s));  // a state check, which then sleeps
    // A reading of three transfers now takes about 3 s, so the unload is still waiting for it when
    // the interrupt is looked at after 200 ms.
    chip.port().slow(1s);
    chip.port().clear();
    chip.press(1, 2);
    ASSERT_TRUE(waitUntil([&] { return !chip.port().transfers().empty(); }));

    std::thread unload([&] { board.unload(); });
    sleep(200ms);
    EXPECT_FALSE(chip.interrupt.interruptEnabled());
    chip.interrupt.drive(true);
    chip.interrupt.drive(false);
    unload.join();
    // This is one reading and no more, so the edge above did not start a second.
    EXPECT_EQ(chip.port().trace(), "w 02 r 01 | w 03 r 80 01 | w 05 r 10 02");
}

TEST_F(Touch, AChipThatDoesNotStartHoldsNothingAndIsNeverCalled)
{
    chip.port().failAll();
    load();
    EXPECT_TRUE(board.logged("Touchpanel Chip ft5x0x enable Fail"));
    EXPECT_FALSE(Device::exists("input/event0"));
    EXPECT_FALSE(chip.interrupt.isClaimed() || board.pin(kReset).isClaimed());

    // The chip would answer again from here on, so a count of 0 at the end means that nobody
    // called it.
    chip.port().heal();
    chip.port().clear();
    EXPECT_EQ(versions(), Bytes(8));
    EXPECT_TRUE(board.logged("OpTouch_getVersion_fail!"));
    EXPECT_ANY_THROW(readProc("zelTouchpanel"));
    EXPECT_EQ(board.callInternal("ZEL_upgradeTouchBegin", 0, 0), -1);
    EXPECT_EQ(chip.port().count(), 0u);
}

// The fixture finds whatever a panel that runs out of memory or handles on its way up leaves behind.
TEST_F(Touch, UnloadsCleanWhicheverAllocationOfTheLoadFailed)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    board.provide("input-core");
    board.provide("evdev");
    configureTouchPanels(board, {cfg});
    // Each round lets one later allocation fail. The loop ends with the first load that makes
    // fewer than nth allocations; that load is complete and stays in place for the last check.
    for (u32 nth = 1;; ++nth) {
        board.failAllocation(nth);
        board.load();
        if (!board.allocationFailed())
            break;
        board.unload();
    }
    board.failAllocation(0);
    EXPECT_TRUE(Device::exists("input/event0"));
}

TEST_F(Touch, LoadsOnAKernelWithoutTheInputCore)
{
    configureTouchPanels(board, {cfg});
    board.load();
    EXPECT_TRUE(board.logged("input allocate device error"));
    // The load itself succeeds and the control device exists, but the panel holds no interrupt.
    EXPECT_TRUE(Device::exists("zelTouchpanel"));
    EXPECT_FALSE(chip.interrupt.isClaimed());
}

}  // namespace
