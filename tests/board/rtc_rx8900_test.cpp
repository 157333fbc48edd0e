// The RX8900 driver, by what it puts on the bus.
#include "tests/board/rtc_fixture.h"

namespace rig {
namespace {

// Checks the transfers of the RX8900 driver and how its SRAM lies in the file. The chip is
// attached and configured before the test body runs, so registers set ahead of board.load() are
// what the start finds. The tests then compare port, registers and file with the expected bytes.
class RtcRx8900 : public RtcTest {
protected:
    Rx8900 &chip = fit<Rx8900>(ZEL_RTC_RX8900);
};

TEST_F(RtcRx8900, ReadsInOneTransferAndWritesRegisterByRegister)
{
    board.provide("diagnostics");
    board.load();
    const Device rtc("zelRtc");

    chip.port().clear();
    // Weekday 0 is sent as the bit 01. Each register has its own transfer, so a failure part way
    // leaves the earlier ones changed, as the last step shows.
    ASSERT_EQ(rtc.send(kWriteTime, Time{7, 45, 21, 30, 11, 2042, 0}), 0);
    EXPECT_EQ(chip.port().writes(), frames("10 07 | 11 45 | 12 21 | 13 01 | 14 30 | 15 11 | 16 42"));

    chip.regs[0x1f] |= 0x01;  // holds the count
    chip.setCalendar(hex("30 20 10 00 09 08 07"));
    chip.port().clear();
    // The read does not look at register 1f, and a weekday register without a set bit gives 0.
    EXPECT_EQ(rtc.query<Time>(kReadTime), (Time{30, 20, 10, 9, 8, 2007, 0}));
    EXPECT_EQ(chip.port().trace(), "w 10 r 30 20 10 00 09 08 07");

    chip.port().clear();
    chip.port().failNth(2);
    EXPECT_EQ(rtc.send(kWriteTime, Time{1, 2, 3, 4, 5, 2006, 0}), -1);
    EXPECT_EQ(chip.port().trace(), "w 10 01 | w 11 02 !");
    EXPECT_EQ(board.faults(), std::set<u32>{0x5030001B});
}

// Nothing opens the device here, so the unload has to close the chip that the probe left open.
TEST_F(RtcRx8900, PutsRightOnlyTheSettingsThatAreWrong)
{
    // Registers 18 and 07 are already right and get no write. The other two keep their remaining
    // bits: 70 becomes 7b and 04 becomes c4.
    chip.regs[0x18] = 0x0c;
    chip.regs[0x1d] = 0x70;
    chip.regs[0x1f] = 0x04;
    chip.regs[0x07] = 0x37;
    chip.brownOut();
    board.load();
    EXPECT_EQ(chip.port().writes(), frames("1d 7b | 1f c4"));
    EXPECT_TRUE(board.logged("VLF FLAG 1"));
}

TEST_F(RtcRx8900, StartsAnewAfterLosingItsContents)
{
    chip.losePower();
    board.load();
    EXPECT_EQ(chip.port().writes(), frames("18 0c | 1d eb | 1f c7 | 1f c1 | 18 0c | 1d 0b | 1e 00 | 1f c0 | 10 00 | "
                                           "11 00 | 12 00 | 13 40 | 14 01 | 15 01 | 16 00 | 07 37"));
}

TEST_F(RtcRx8900, KeepsItsSramBehindAHeaderByteAcrossOpens)
{
    const u8 value = 0x42;
    board.load();
    ASSERT_EQ(sram(Device("zelRtc"), kWriteSram, 250, 1, &value), 0);
    // Data offset 250 lies at 251 behind the header byte, the last of the 252 bytes after the
    // checksum.
    EXPECT_EQ(readFile("/mnt/mtd/RtcSramFile").slice(4), Bytes(252).put(251, hex("42")));

    // A failed open in between must not cost the area its contents.
    chip.port().failNext();
    EXPECT_EQ(Device::tryOpen("zelRtc"), -1);
    EXPECT_TRUE(board.logged("codec init failed!"));

    u8 back = 0;
    EXPECT_EQ(sram(Device("zelRtc"), kReadSram, 250, 1, &back), 0);
    EXPECT_EQ(back, value);
}

}  // namespace
}  // namespace rig
