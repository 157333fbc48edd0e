// The video coprocessor's control pins.
#include "tests/rig/rig.h"

namespace rig {
namespace {

using Svac = BoardTest;

// Writes commands to the proc file and checks the pins they move. A pin is claimed only while a
// command runs, so the test can make the next claim of pin 228 fail and expect -1.
TEST_F(Svac, PulsesAndStrapsPinsWithoutKeepingThem)
{
    // Pin 228 is pulsed low for 0x64 = 100 ms, and pin 229 high for 10 ms.
    board.configure(zel::ModuleId::Svac, Bytes(24).put(0, hex("e400 0000 6400  e500 0100 0a00")));
    board.load();

    for (const char *line : {"r 0", "r1", "r 2", "s 230 1", "x"})
        EXPECT_GT(writeProc("zelVC718P", line), 0) << line;
    EXPECT_TRUE(near(board.pin(228).pulses(false).at(0), 100ms));
    EXPECT_EQ(board.pin(229).levels(), "010");
    EXPECT_TRUE(board.logged("resetGpio 229 was SW_RESET in 10 ms!"));
    EXPECT_TRUE(board.pin(230).level());
    EXPECT_FALSE(board.pin(228).isClaimed());

    board.pin(228).failClaim();
    // The first two fail at the claim of pin 228, the last two because their arguments are missing
    // or unreadable.
    for (const char *line : {"r 0", "s 228 0", "r", "s x"})
        EXPECT_EQ(writeProc("zelVC718P", line), -1) << line;
    EXPECT_TRUE(board.pin(228).level());
}

}  // namespace
}  // namespace rig
