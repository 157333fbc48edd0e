// Door locks on pins and behind the microcontroller.
#include "tests/board/panel_fixture.h"
#include "tests/chips/access_mcu.h"

namespace rig {
namespace {

// Drives the door module through request 22 and the zelDoor proc file, and judges it by pin levels
// or by the frames an emulated microcontroller receives. Tests build records with onPin or onMcu,
// start the module with fit, then call open with a door id and a value.
class Door : public PanelTest {
protected:
    static Bytes onPin(u32 door, u32 pin, u32 openLevel) { return Bytes(264).put(0, words({door, 0, pin, openLevel})); }
    static Bytes onMcu(u32 door) { return Bytes(264).put(0, words({door, 1})); }
    static int open(u32 door, u32 open) { return request(22, {door, open}); }

    void fit(const Frames &doors) { start(zel::ModuleId::Door, doors); }
};

TEST_F(Door, OnlyARequestMovesALock)
{
    board.pin(90).drive(true);  // its pull-up keeps this lock shut
    // The list holds ids 0 and 7, so a request has to find its door by id, not by position. Door 0
    // opens at level 0, so "10" means that both are shut.
    fit({onPin(0, 90, 0), onPin(7, 91, 1)});
    EXPECT_EQ(levels({90, 91}), "10");

    EXPECT_EQ(open(7, 5), 0);
    EXPECT_EQ(open(3, 1), -1);
    EXPECT_EQ(levels({90, 91}), "11");
    EXPECT_GE(writeProc("zelDoor", "o"), 0);
    EXPECT_EQ(levels({90, 91}), "01");
    EXPECT_GE(writeProc("zelDoor", "C"), 0);
    EXPECT_GE(writeProc("zelDoor", "x"), 0);
    EXPECT_TRUE(board.logged("cmd is invalid!"));

    board.reload();
    board.unload();
    // The middle 0 is the "o" command and the last 1 the "C"; the reload and the unload add no
    // level.
    EXPECT_EQ(board.pin(90).levels(), "101");
    EXPECT_EQ(board.pin(91).levels(), "01");
}

TEST_F(Door, ALockThatDidNotMoveFailsTheRequest)
{
    fit({onPin(0, 90, 1), onPin(1, kNoPin, 1), onPin(2, 91, 1), onPin(3, 92, 1), onPin(4, 93, 1), onPin(5, 94, 1),
         onMcu(6)});
    EXPECT_EQ(board.logCount("OpDoorInit err"), 2U) << "one without a pin, and the fifth with one";
    board.pin(90).failLevel();

    for (const u32 door : {0, 1, 5, 6})
        EXPECT_EQ(open(door, 1), -1) << door;
    EXPECT_TRUE(board.logged("open door fail:doorId:0,open:1"));
    EXPECT_TRUE(board.logged("can not support open door!"));
    EXPECT_EQ(open(4, 1), 0);
}

// The microcontroller's doors have no start of their own, and the start goes past them to the locks on pins.
TEST_F(Door, ALockOnAPinStartsAfterADoorBehindTheMicrocontroller)
{
    fit({onMcu(0), onPin(1, 90, 1), onMcu(2), onPin(3, 91, 1)});
    EXPECT_TRUE(board.pin(90).isClaimed() && board.pin(91).isClaimed());
    EXPECT_EQ(open(3, 1), 0);
    EXPECT_EQ(open(1, 1), 0);
    EXPECT_EQ(levels({90, 91}), "11");
}

TEST_F(Door, TheMicrocontrollerWorksTheFirstSixteenDoors)
{
    constexpr u16 kReadyPin = 100;
    auto &mcu = board.attach<SpiAccessMcu>(1, 0, kReadyPin);
    describe({descriptor(1, 0).put(8, words({1, 0, 8, 1000000, 1})).put(44, le16(kReadyPin))});
    fit({onMcu(15), onMcu(16)});
    // Drops the frames of the start, so that the comparison below sees the door requests alone.
    mcu.takeRequests();

    EXPECT_EQ(open(15, 9), 0);
    EXPECT_EQ(open(15, 0), 0);
    EXPECT_EQ(open(16, 1), -1);
    EXPECT_TRUE(board.logged("door index 16 is invalid."));
    // The fourth byte is the door doubled plus the state: 15 * 2 + 1 = 0x1f, with the 9 taken as
    // 1. The last byte is the sum of those before it, 5a + 07 + 01 + 1f = 81.
    EXPECT_EQ(mcu.takeRequests(), frames("5a 07 01 1f 81 | 5a 07 01 1e 80"));

    mcu.port().failNext();
    EXPECT_EQ(open(15, 1), -1);
}

}  // namespace
}  // namespace rig
