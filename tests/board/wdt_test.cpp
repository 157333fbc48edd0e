// The watchdog class and its two backends.
#include <gmock/gmock.h>
#include <zel/wdt.h>

#include "tests/rig/rig.h"

namespace rig {
namespace {

// Drives the watchdog module through its device and its proc file, and checks what reaches the
// simulated SoC timer and the feed pin. Wdt::start() configures and loads the module and sends the
// start command, so a test gets a running watchdog; remaining() then reads the time left in
// milliseconds. The tests let time pass with sleep() and make single SoC operations fail. The type
// mask decides which backends take part, so the same commands run with and without the SoC timer.
constexpr u32 kFeed = 0xC0105700;
constexpr u32 kRemaining = 0x80105701;
constexpr u32 kStart = 0xC0105702;
constexpr u32 kStop = 0xC0105703;
constexpr u32 kSoc = 1;
constexpr u32 kGpio = 2;
constexpr u32 kMcu = 4;
constexpr const char *kWarning = "Watch dog will timeout after ";

class Wdt : public BoardTest {
protected:
    Device start(u32 mask, u32 periodMs)
    {
        // Loading claims the feed pin named in this record, so the record has to be in place
        // before load().
        board.configure(zel::ModuleId::Wdt, ZEL_WdtCfg{.typeMask = mask, .feedGpio = 0x1000 | feedPin.number});
        board.load();
        Device wdt("zelWdt");
        EXPECT_EQ(wdt.send(kStart, words({periodMs, 0, 0, 0})), 0);
        return wdt;
    }

    // The whole record goes out, so a reply that was never written shows as 0xEE.
    static u32 remaining(const Device &wdt)
    {
        const Bytes record = wdt.query(kRemaining, Bytes(16, 0xEE));
        EXPECT_EQ(record.slice(4), Bytes(12));
        return record.as<u32>();
    }

    Pin feedPin{65};
};

TEST_F(Wdt, NeverFiresWhileItIsFed)
{
    const Device wdt = start(kSoc | kGpio, 10000);
    for (int i = 0; i < 8; ++i) {
        sleep(4500ms);
        // The time is read before the feed: 10000 less the 4500 slept leaves 5500. Eight rounds
        // last 36 s, so a feed that did not restart the count would let it expire.
        EXPECT_NEAR(remaining(wdt), 5500, 20);
        EXPECT_EQ(wdt.send(kFeed, Bytes(16)), 0);
    }
    EXPECT_EQ(feedPin.levels(), "0101010101010101");
    // The first low stay lasts from the start to the first feed. A burst of the guest lengthens a feed's pulse now and
    // then, a sleep each of them: the shortest is far below any sleep.
    const std::vector<Duration> pulses = feedPin.pulses(false);
    ASSERT_EQ(pulses.size(), 8u);
    for (const Duration pulse : std::span(pulses).subspan(1))
        EXPECT_TRUE(waited(pulse, 2us));
    EXPECT_LT(*std::ranges::min_element(std::span(pulses).subspan(1)), 500us);

    EXPECT_EQ(wdt.ioctl(kStop), 0);
    // Cleared after the stop, so that the empty history below shows a feed succeeding on a stopped
    // watchdog without moving the pin.
    feedPin.clearHistory();
    EXPECT_EQ(wdt.send(kFeed, Bytes(16)), 0);
    sleep(20s);
    EXPECT_EQ(feedPin.levels(), "");
    EXPECT_EQ(remaining(wdt), 0U);
    EXPECT_FALSE(board.soc.watchdog().expiredAt);
    EXPECT_FALSE(board.logged(kWarning));
}

TEST_F(Wdt, UnfedItWarnsThreeTimesMarksTheCrashAndExpires)
{
    board.provide("logmodule");
    StandIn("LOG_getCrashFlag").returns(4);
    const StandIn setFlag("LOG_setCrashFlag");
    const Device wdt = start(kSoc, 7100);
    // No feed command has been sent yet, so this entry is the feed made by the start, from which
    // the 7100 ms run.
    const Time started = board.soc.watchdog().feeds.at(0);

    sleep(2500ms);
    EXPECT_EQ(setFlag.count(), 0U);
    sleep(5s);
    EXPECT_EQ(board.logCount(kWarning), 3U);
    EXPECT_TRUE(board.logged("recordTsk")) << "the tasks are listed";
    EXPECT_TRUE(board.logged("JOQ_msleep")) << "with their stacks";
    // One mark a second from 3 s on gives 3, 4, 5, 6 and 7 s, the last just ahead of the expiry at
    // 7.1 s.
    ASSERT_EQ(setFlag.count(), 5U);
    EXPECT_EQ(setFlag.calls()[0].args[0], 6U);
    EXPECT_TRUE(near(setFlag.calls()[0].time - started, 3s));
    EXPECT_TRUE(near(board.soc.watchdog().expiredAt.value() - started, 7100ms));

    // Once it has warned, it marks the crash however much time is left.
    EXPECT_EQ(wdt.send(kStart, words({60000, 0, 0, 0})), 0);
    setFlag.clear();
    sleep(2500ms);
    EXPECT_EQ(setFlag.count(), 2U);
    EXPECT_EQ(board.logCount(kWarning), 3U);
}

TEST_F(Wdt, AFailedFeedFailsButAnUnreadableTimeReadsAsNoneLeft)
{
    const Device wdt = start(kSoc | kGpio, 8000);
    feedPin.clearHistory();
    // A count of 1 makes one call fail; without a count, as below, the failure lasts until 0 is
    // set. The SoC is fed before the pin, so the pin stays still here.
    board.soc.fail(Soc::Op::WatchdogFeed, 1);
    EXPECT_EQ(wdt.send(kFeed, Bytes(16)), -1);
    EXPECT_EQ(feedPin.levels(), "") << "the feed ends at the first failure";

    // The time runs out unseen while it cannot be read.
    board.soc.fail(Soc::Op::WatchdogRemaining);
    sleep(4500ms);
    EXPECT_EQ(remaining(wdt), 0U);
    EXPECT_FALSE(board.logged(kWarning));
    board.soc.fail(Soc::Op::WatchdogRemaining, 0);
    // By now 5.5 s of the 8 s are gone and the time can be read again, so the warning held back so
    // far appears.
    sleep(1s);
    EXPECT_TRUE(board.logged(kWarning));
}

TEST_F(Wdt, AnExternalChipAloneHasNoTimeToTell)
{
    const Device wdt = start(kGpio | kMcu, 1000);
    sleep(3s);
    EXPECT_EQ(remaining(wdt), 0U);
    EXPECT_FALSE(board.soc.watchdog().running);
    EXPECT_FALSE(board.logged(kWarning));
}

TEST_F(Wdt, StaysArmedButUnsupervisedAfterTheUnload)
{
    // The returned device is dropped at once, so this test holds none across the unload.
    start(kSoc | kGpio, 8000);
    board.unload();
    sleep(9s);
    EXPECT_TRUE(board.soc.watchdog().expiredAt);
    EXPECT_FALSE(board.logged(kWarning));
}

TEST_F(Wdt, AFailedStartLeavesItStopped)
{
    const Device wdt = start(kSoc, 60000);
    const std::pair<Soc::Op, const char *> cases[] = {
        {Soc::Op::WatchdogDisable, "WdtStop failed !(wdtId=0)"},
        {Soc::Op::WatchdogSetTimeout, "Set wdt timeout failed !"},
        {Soc::Op::WatchdogEnable, "Enable wdt failed !"},
        {Soc::Op::WatchdogFeed, "Feed wdt failed !"},
    };
    // Only the first round begins with a running watchdog, because a failed start leaves it
    // stopped for the next. The feed after it answers 0 although nothing runs.
    for (const auto &[op, error] : cases) {
        board.soc.fail(op, 1);
        EXPECT_EQ(wdt.send(kStart, words({60000, 0, 0, 0})), -1) << error;
        EXPECT_TRUE(board.logged(error));
        EXPECT_EQ(wdt.send(kFeed, Bytes(16)), 0);
        EXPECT_THAT(readProc("zelWdt"), testing::StartsWith("watchdog state is stop,"));
    }
    for (const u32 command : {kFeed, kRemaining, kStart})
        EXPECT_EQ(wdt.ioctl(command, kWildPointer), -1);
    EXPECT_EQ(wdt.ioctl(0xC0105704), 0);
}

TEST_F(Wdt, NeedsItsPinAndABackend)
{
    feedPin.failClaim();
    board.configure(zel::ModuleId::Wdt, ZEL_WdtCfg{.typeMask = kSoc | kGpio, .feedGpio = feedPin.number});
    board.load();
    EXPECT_TRUE(board.logged("Hwdt Get gpiopin65 failed !"));
    EXPECT_FALSE(Device::exists("zelWdt"));

    // None of these masks gives the module a backend it can start, kMcu alone included. The
    // messages of the three loads add up in one log.
    for (const u32 mask : {0U, kMcu, 0x80000000U}) {
        board.configure(zel::ModuleId::Wdt, ZEL_WdtCfg{.typeMask = mask});
        board.reload();
        EXPECT_EQ(writeProc("zelWdt", "s 1000"), -1);
    }
    EXPECT_EQ(board.logCount("wdt not found !"), 3U);
}

TEST_F(Wdt, ProcFileStartsFeedsAndStops)
{
    board.configure(zel::ModuleId::Wdt, ZEL_WdtCfg{.typeMask = kSoc});
    board.load();
    EXPECT_EQ(readProc("zelWdt"), "watchdog state is stop,period :100000ms\nwatchdog remain time is 0ms\n");

    writeProc("zelWdt", "s 30000\n");
    sleep(10s);
    writeProc("zelWdt", "f\n");
    // Ten seconds ran off before the feed, so a reading of 299xx out of 30000 shows that f
    // restarted the count.
    EXPECT_THAT(readProc("zelWdt"),
                testing::StartsWith("watchdog state is run,period :30000ms\nwatchdog remain time is 299"));
    board.soc.fail(Soc::Op::WatchdogFeed, 1);
    EXPECT_EQ(writeProc("zelWdt", "f\n"), -1);
    EXPECT_EQ(writeProc("zelWdt", "x\n"), -1);
    EXPECT_TRUE(board.soc.watchdog().running);

    writeProc("zelWdt", "e\n");
    EXPECT_FALSE(board.soc.watchdog().running);
}

}  // namespace
}  // namespace rig
