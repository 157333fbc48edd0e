// Hostile callers on the default board of `make run`, with every class that can run together (tests/sweep/callers.h
// tells what they do). Whatever they send, the fixture sees no kernel report, and no call hangs.
#include "tests/sweep/callers.h"
#include "tests/sweep/hostile.h"

namespace sweep {
namespace {

struct Sweep {
    u32 seed;
    u32 calls;
};

std::string nameOf(const testing::TestParamInfo<Sweep> &info) { return "Seed" + std::to_string(info.param.seed); }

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

    EXPECT_EQ(callers.run(GetParam().seed, GetParam().calls), GetParam().calls);
}

// A share of the million runs in CI; with ZEL_SWEEP=all the rest runs too.
INSTANTIATE_TEST_SUITE_P(Share, HostileCallers,
                         testing::Values(Sweep{1, 5000}, Sweep{2, 5000}, Sweep{3, 5000}, Sweep{4, 5000}), nameOf);
INSTANTIATE_TEST_SUITE_P(Million, HostileCallers, testing::ValuesIn([] {
                             std::vector<Sweep> sweeps;
                             for (u32 seed = 100; seed < (takesAll() ? 200u : 100u); ++seed) {
                                 sweeps.push_back({seed, 10000});
                             }
                             return sweeps;
                         }()),
                         nameOf);

}  // namespace
}  // namespace sweep
