// Hostile callers on the default board of `make run`, with every class that can run together (tests/sweep/callers.h
// tells what they do). Whatever they send, the fixture sees no kernel report, and no call hangs.
#include "tests/sweep/callers.h"
#include "tests/sweep/hostile.h"

namespace sweep {
namespace {

class HostileCallers : public rig::BoardTest, public testing::WithParamInterface<Sweep> {};

TEST_P(HostileCallers, GetAResultForEveryCall)
{
    fitDefaultBoard(board);
    rig::writeFile("/mnt/mtd/fpgaDebug", "");  // a loader that the sweep upsets may not restart the board
    const std::set<std::string> before = Callers::devicesNow();
    board.load();
    Callers callers(before);
    ASSERT_GE(callers.devices.size(), 40u) << "the default board has lost devices";
    ASSERT_GE(callers.procs.size(), 20u) << "the default board has lost proc files";

    EXPECT_EQ(callers.run(GetParam().seed, GetParam().length), GetParam().length);
}

// A share of the million runs in CI; with ZEL_SWEEP=all the rest runs too.
INSTANTIATE_TEST_SUITE_P(Share, HostileCallers,
                         testing::Values(Sweep{1, 5000}, Sweep{2, 5000}, Sweep{3, 5000}, Sweep{4, 5000}), nameOf);
INSTANTIATE_TEST_SUITE_P(Million, HostileCallers, testing::ValuesIn(longShare(100, 10000)), nameOf);

}  // namespace
}  // namespace sweep
