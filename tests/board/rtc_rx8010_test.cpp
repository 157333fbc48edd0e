// The RX8010 driver, by what it puts on the bus.
#include "tests/board/rtc_fixture.h"

namespace rig {
namespace {

// Checks the exact transfers of the RX8010 driver during load, open and access to the time. The
// fixture attaches the chip and names it in the configuration, so a test can still change
// registers before it calls board.load(). Some tests compare the whole trace, where order matters,
// and others use settings() to see just the values written at a start.
class RtcRx8010 : public RtcTest {
protected:
    // The writes that carry a value, without the two of the identity test.
    Frames settings()
    {
        Frames writes = chip.port().writes();
        // A write of one byte merely names the register that the next transfer reads.
        std::erase_if(writes, [](const Bytes &write) { return write.size() == 1 || write[0] == 0x26; });
        return writes;
    }

    Rx8010 &chip = fit<Rx8010>(ZEL_RTC_RX8010);
};

TEST_F(RtcRx8010, ReadsInSeparateTransfersAndWritesWhileStopped)
{
    board.load();
    const Device rtc("zelRtc");

    chip.port().clear();
    // Weekday 6 travels as one set bit, 40, and the year 2100 as 00. The calendar goes out between
    // setting and clearing 40 in register 1f.
    ASSERT_EQ(rtc.send(kWriteTime, Time{7, 45, 21, 30, 11, 2100, 6}), 0);
    EXPECT_EQ(chip.port().trace(), "w 1f 40 | w 10 07 45 21 40 30 11 00 | w 1f 00");

    chip.regs[0x1f] = 0x40;                         // found stopped
    // The masks must drop the extra bits: d9 gives 59, e3 gives 23 and f2 gives 12. Weekday 8c
    // leaves 0c, whose lowest set bit is 2.
    chip.setCalendar(hex("d9 d9 e3 8c f1 f2 99"));  // with the unused bits set
    chip.port().clear();
    EXPECT_EQ(rtc.query<Time>(kReadTime), (Time{59, 59, 23, 31, 12, 2099, 2}));
    EXPECT_EQ(chip.port().trace(), "w 1f | r 40 | w 1f 00 | w 10 | r d9 d9 e3 8c f1 f2 99");
    EXPECT_TRUE(board.logged("The RTC stopped"));
}

TEST_F(RtcRx8010, MarksAHealthyChipOnceAndKeepsItsTimeThroughABrownOut)
{
    chip.regs[0x26] = 0x9c;
    board.load();
    EXPECT_EQ(settings(), frames("1e 00 | 20 5a | 21 a5"));
    EXPECT_EQ(chip.regs[0x26], 0x9c);

    chip.port().clear();
    EXPECT_EQ(Device::tryOpen("zelRtc"), 0);
    EXPECT_EQ(settings(), Frames{});

    // The marks 5a and a5 in registers 20 and 21 outlast this, so the next open writes 1e and
    // leaves the calendar alone.
    chip.brownOut();
    EXPECT_EQ(Device::tryOpen("zelRtc"), 0);
    EXPECT_EQ(settings(), frames("1e 00"));
    EXPECT_EQ(board.logCount("RX8010 Init Ram id"), 1U);
}

TEST_F(RtcRx8010, StartsAnewAfterLosingItsContents)
{
    chip.losePower();
    board.load();
    EXPECT_EQ(settings(), frames("1e 00 | 20 5a | 21 a5 | 17 58 | 30 00 | 31 18 | 32 00 | 1d 00 | 1e 00 | 1f 40 | "
                                 "10 00 | 11 00 | 12 00 | 13 01 | 14 01 | 15 01 | 16 00 | 1f 00"));
}

TEST_F(RtcRx8010, DoesNotTakeAnRx8900ForItself)
{
    auto &other = board.attach<Rx8900>(2, RxClock::kAddress);
    board.configure(zel::ModuleId::Rtc, ZEL_RtcCfg{.type = ZEL_RTC_RX8010, .first = {2}, .secondType = ZEL_RTC_NONE});
    board.load();
    EXPECT_TRUE(board.logged("this RTC is not RX8010"));
    // Register 26 does not keep the 55, so the probe ends there and no setting reaches the other
    // chip.
    EXPECT_EQ(other.port().trace(), "w 26 | r 00 | w 26 55 | w 26 | r 00");
}

// The report of the failure is the class's (rtc_test.cpp).
TEST_F(RtcRx8010, RestartsTheClockAfterAFailedWrite)
{
    board.load();
    const Device rtc("zelRtc");

    // The first transfer has stopped the clock and the second carries the calendar. The driver
    // still has to write 1f 00, or the clock would stand still.
    chip.port().failNth(2);
    EXPECT_EQ(rtc.send(kWriteTime, Time{0, 0, 0, 1, 1, 2030, 0}), -1);
    EXPECT_EQ(chip.regs[0x1f], 0x00);
}

TEST_F(RtcRx8010, MirrorsItsSramExceptOnOneSocOfTheOmuLine)
{
    const u8 value = 0x77;
    board.hwid[Hwid::Chip] = 9;
    // Omu goes first, before a round has mirrored the value into the reserved memory. The four
    // bytes skipped in the file and in the mirror are the checksum.
    for (const u32 line : {Hwid::Omu, Hwid::Elu}) {
        board.hwid[Hwid::Line] = line;
        board.load();
        ASSERT_EQ(sram(Device("zelRtc"), kWriteSram, 0, 1, &value), 0);
        EXPECT_EQ(readFile("/mnt/mtd/RtcSramFile").slice(4), Bytes(252).put(0, hex("77")));
        EXPECT_EQ(board.readReserved(512 + 4, 1)[0] == value, line == Hwid::Elu);
        board.unload();
    }
}

}  // namespace
}  // namespace rig
