// /dev/zelMisc: the device itself, and its hold on the link drivers.
#include "tests/rig/rig.h"

using namespace rig;

namespace {

using MiscDevice = BoardTest;

TEST_F(MiscDevice, IsThereOnAnyBoardAndRefusesNumbersWithoutACommand)
{
    board.setPeripheralsFile(std::nullopt);
    board.load();
    const Device first("zelMisc");
    const Device second("zelMisc");

    for (const u32 number : {0xC0044D15, 0xC0044D35, 0xC0044D37, 0xC0044D38, 0xC0044D4A, 0xC0044D57, 0xC0084D00})
        EXPECT_EQ(second.ioctl(number, kWildPointer), -1) << number;
    EXPECT_EQ(board.logCount("The cmd is invalid"), 7u);
    EXPECT_NE(board.tryUnload(), 0);
}

TEST_F(MiscDevice, HoldsTheLinkDriversThatItFoundAtLoad)
{
    board.load();
    board.provide("link_drivers");
    EXPECT_EQ(board.withdraw("link_drivers"), 0);

    board.provide("link_drivers");
    board.reload();
    EXPECT_EQ(readFile("/sys/module/link_drivers/refcnt").text(), "7\n");
    board.unload();
    EXPECT_EQ(board.withdraw("link_drivers"), 0);
}

TEST_F(MiscDevice, AFailedStartLeavesNothingForTheExitToReleaseAgain)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    board.provide("link_drivers");
    board.load();
    board.callInternal("ZEL_miscExit");
    const auto idle = board.resources();
    // The lock and the device are the start's last two handles, after what its proc file and the encoder's memory take.
    const u32 before = Board::allocationsSoFar();
    ASSERT_EQ(board.callInternal("ZEL_miscInit"), 0);
    const u32 made = Board::allocationsSoFar() - before;
    board.callInternal("ZEL_miscExit");

    for (const auto &[nth, line] :
         {std::pair{made - 1, "Fail to create spinlock"}, {made, "Fail to create misc cdev"}}) {
        board.failAllocation(nth);
        EXPECT_EQ(board.callInternal("ZEL_miscInit"), -1);
        EXPECT_TRUE(board.logged(line));
        EXPECT_FALSE(Device::exists("zelMisc"));
        EXPECT_EQ(board.resources(), idle);
        EXPECT_EQ(board.callInternal("ZEL_miscExit"), 0);
    }
}

}  // namespace
