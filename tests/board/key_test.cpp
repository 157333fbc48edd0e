// Keys with an interrupt, polled keys, and the reset button as a key.
#include "tests/board/panel_fixture.h"

namespace rig {
namespace {

// Plays presses on emulated pins, with contact bounce, and checks the key events that the zelMisc
// device hands out. Tests build records with key, start the module with fit, change a pin with
// move and collect the result as text with events. That last call empties the queue and returns
// once a fetch fails, so it also takes the driver's waiting time.
class Key : public PanelTest {
protected:
    enum Type : u32 { kInterrupt, kPolled, kTouch = 6, kEnd };

    static Bytes key(u32 type, u32 code, u32 pin, u32 activeLevel = 1, u32 waitMs = 0)
    {
        return Bytes(1336).put(0, words({type, waitMs, code, pin, activeLevel}));
    }

    void fit(const Frames &keys) { start(zel::ModuleId::Key, keys); }

    // Until a fetch fails: "5+ 5-" is a press and a release of key 5.
    static std::string events()
    {
        const Device misc("zelMisc");
        std::string text;
        // Each fetch gets a buffer full of 0xEE, so the zeros checked after byte 8 must have been
        // written by the driver.
        for (Bytes event(64, 0xEE); misc.ioctl(command(16), event.data()) == 0; event = Bytes(64, 0xEE)) {
            EXPECT_EQ(event.slice(8), Bytes(56));
            text += (text.empty() ? "" : " ") + std::to_string(event.as<u32>()) + (event.as<u32>(4) ? "+" : "-");
        }
        return text;
    }

    static u32 count() { return Device("zelMisc").query(command(51), Bytes(32)).as<u16>(); }
    static u32 hasFiveWay() { return Device("zelMisc").query<u32>(command(29), 7); }

    // The contact chatters for 8 ms, and then stays.
    void move(u32 pin, bool level)
    {
        for (const bool each : {level, !level, level, !level, level}) {
            board.pin(pin).drive(each);
            sleep(2ms);
        }
        // Long enough for both interrupt and polled keys to settle, so events come in the order of
        // the moves.
        sleep(150ms);
    }
};

TEST_F(Key, PressesArriveOnceAndInOrderThroughBounce)
{
    board.pin(81).drive(true);
    // Key 7 has active level 2, and a single rise of its pin gives a press and a release. The kEnd
    // record closes the list, so the count is 3.
    fit({key(kInterrupt, 5, 80), key(kPolled, 37, 81, 0), key(kInterrupt, 7, 82, 2), key(kEnd, 9, 83)});
    EXPECT_EQ(count(), 3U);
    EXPECT_EQ(hasFiveWay(), 1U);

    move(80, true);
    move(81, false);
    move(82, true);
    move(80, false);
    move(81, true);
    board.pin(81).drive(false);
    // The pin is active for 15 ms only, too short to count as a press, so no second "37+" appears.
    sleep(15ms);
    board.pin(81).drive(true);
    sleep(100ms);

    EXPECT_EQ(events(), "5+ 37+ 7+ 7- 5- 37-");
}

TEST_F(Key, APolledKeyCanReportItsFirstState)
{
    board.pin(81).drive(true);
    // The word at byte 24 asks for the first state. Key 3 lacks it and stays silent.
    fit({key(kPolled, 1, 80).put(24, le32(1)), key(kPolled, 2, 81).put(24, le32(1)), key(kPolled, 3, 82)});
    sleep(200ms);
    EXPECT_EQ(events(), "1- 2+");
    EXPECT_EQ(hasFiveWay(), 0U);
}

TEST_F(Key, AFetchWaitsForTheLongestTimeOrTheNextPress)
{
    fit({key(kInterrupt, 5, 80, 1, 100), key(kInterrupt, 6, 81, 1, 700)});
    move(80, true);
    Time start = now();
    EXPECT_EQ(events(), "5+");
    // The time is that of the last, failing fetch: of the waits 100 and 700 the longest holds for
    // all keys.
    EXPECT_TRUE(near(now() - start, 700ms)) << "the wake-up of the event that was fetched is used up";

    start = now();
    after(200ms, [] { Pin(81).drive(true); });
    EXPECT_EQ(Device("zelMisc").query(command(16), Bytes(64)).slice(0, 8), words({6, 1}));
    EXPECT_TRUE(near(now() - start, 200ms));
}

TEST_F(Key, AnUnreadableLevelReportsNothingAndBreaksTheCountOfPolls)
{
    fit({key(kInterrupt, 5, 80), key(kPolled, 6, 81)});
    board.pin(80).failLevel();
    move(80, true);
    board.pin(80).failLevel(false);

    // Each stay is one or two polls long.
    for (int i = 0; i < 4; ++i) {
        // The pin is high for 60 ms in all, but an unreadable or low stretch follows each 15 ms,
        // so the count starts over and no press is due.
        board.pin(81).drive(true);
        sleep(15ms);
        if (i % 2 == 0)
            board.pin(81).failLevel();
        else
            board.pin(81).drive(false);
        sleep(15ms);
        board.pin(81).failLevel(false);
    }
    EXPECT_EQ(events(), "");
    EXPECT_TRUE(board.logged("VEM_gpioGetLevel 81 failed!"));

    board.pin(81).drive(true);
    move(80, false);
    // Key 5 reports a release although its press was lost to the unreadable level.
    EXPECT_EQ(events(), "5- 6+");
}

TEST_F(Key, InjectedEventsKeepTheirOwnValuesAndAFullQueueDropsTheNewest)
{
    board.load();
    EXPECT_GE(writeProc("zelKey", "0x10\t1\n"), 0);
    // The leading 0 makes the code octal, so 8. The line ends at the newline, and the 1 behind it
    // is not taken as the state.
    EXPECT_GE(writeProc("zelKey", "010\n1"), 0);
    EXPECT_EQ(writeProc("zelKey", std::string(128, '1')), -1);
    EXPECT_EQ(events(), "16+ 8-");

    // The queue holds 100 events, so the 101st is the one lost.
    for (u32 code = 1; code <= 101; ++code)
        writeProc("zelKey", std::to_string(code) + " 1");
    EXPECT_THAT(events(), testing::AllOf(testing::StartsWith("1+ 2+"), testing::EndsWith("99+ 100+")));
}

TEST_F(Key, TheResetButtonIsAKeyUnlessItsPinIsOneAlready)
{
    board.configure(zel::ModuleId::ResetState, Bytes(140).put(0, le16(84) + le16(1) + le16(1) + le16(85) + le16(1)));
    board.load();
    move(84, true);
    move(85, true);
    EXPECT_EQ(events(), "233+ 233+");
    board.unload();

    fit({key(kInterrupt, 5, 84)});
    // Pin 84 now belongs to key 5, which leaves the reset button only pin 85: two keys in all.
    EXPECT_EQ(count(), 2U);
    move(84, false);
    move(85, false);
    EXPECT_EQ(events(), "5- 233-");
}

TEST_F(Key, AKeyThatCannotBeOpenedIsSkippedAndOneWithoutADriverCounts)
{
    board.pin(80).failInterrupt();
    board.pin(81).failClaim();
    // The first three fail to open and are not counted, nor is type 8, which is unknown. The touch
    // key and key 6 make the count of 2.
    fit({key(kInterrupt, 1, 80), key(kPolled, 2, 81), key(kPolled, 3, kNoPin), key(8, 4, 82), key(kTouch, 0, 0),
         key(kPolled, 6, 83)});

    EXPECT_EQ(board.logCount("OpKeyOpen this KeyItem failed !"), 3U);
    EXPECT_TRUE(board.logged("Unknown  KeyType has been registered!"));
    // The pin was claimed before its interrupt failed, and must be given back.
    EXPECT_FALSE(board.pin(80).isClaimed());
    EXPECT_EQ(count(), 2U);
    move(83, true);
    EXPECT_EQ(events(), "6+");
}

}  // namespace
}  // namespace rig
