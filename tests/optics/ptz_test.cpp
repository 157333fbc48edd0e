// The PTZ type hook.
#include "tests/rig/rig.h"

using namespace rig;

namespace {

using Ptz = BoardTest;

// The request buffer starts as noise, so the zeros behind type 3 must have been written by the
// device.
TEST_F(Ptz, TheMiscDeviceTellsTheTypeAndNothingElseOfTheRecord)
{
    board.configure(zel::ModuleId::PtzType, words({3, 4, 5, 6, 7}));
    board.load();
    EXPECT_EQ(Device("zelMisc").query(0xC0044D28, noise(20)), words({3, 0, 0, 0, 0}));
    EXPECT_TRUE(board.logged("PTZ_getTypeState type=3"));
}

}  // namespace
