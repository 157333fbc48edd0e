// The start-up of the small core modules when one of their own steps cannot be done.
#include "tests/core/misc_fixture.h"
#include "tests/rig/start_steps.h"

using namespace rig;

namespace {

using StartSteps = MiscTest;

// Each allocation and handle of an Init fails in turn. The Init then fails, and whatever it publishes last is absent;
// after a start that failed, the misc device has no partition table to give.
TEST_F(StartSteps, AFailedStepFailsTheStartAndPublishesNothingHalfMade)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    const struct {
        const char *module;
        const char *published;
        std::vector<const char *> lines;
    } cases[] = {
        {"Partion", "/dev/zelPartion", {"Create Partion dev failed !"}},
        {"chnMap", "/dev/zelChnMap", {"Fail to create chnMap cdev!"}},
        {"commMap", "/dev/zelCommMap", {}},
        {"cpu",
         "/proc/joq_root/zelCpu/cpuVer",
         {"Fail to create mutex!", "Create cdev failed !", "JOQ_kProcCreate failed!", "JOQ_kProcAddFile failed!"}},
    };
    loadBare();
    plant({{121, noise(32, 121)}});

    for (const auto &[module, published, lines] : cases) {
        const std::string init = std::string("ZEL_") + module + "Init";
        const std::string exit = std::string("ZEL_") + module + "Exit";
        u32 failures = 0;
        std::set<std::string> seen;
        board.callInternal(exit);
        const auto whole = failEachAllocation(
            board,
            [&] {
                board.clearLog();
                return board.callInternal(init);
            },
            [&](const FailedRun &run) {
                SCOPED_TRACE(init + " " + std::to_string(run.nth));
                EXPECT_EQ(run.result, -1);
                EXPECT_FALSE(Device::exists(published));
                EXPECT_TRUE(!problemsIn(board.log()).empty() || isSilentByDesign(init.c_str(), nullptr))
                    << "the start failed without a word";
                for (const char *line : lines) {
                    if (board.logged(line))
                        seen.insert(line);
                }
                if (std::string_view(module) == "Partion") {
                    EXPECT_TRUE(ask(7, 1540).empty());
                }
                board.callInternal(exit);
                ++failures;
                return true;
            });
        EXPECT_EQ(whole, 0) << init;
        EXPECT_TRUE(Device::exists(published)) << init;
        if (std::string_view(module) == "Partion") {
            EXPECT_FALSE(ask(7, 1540).empty());
        }
        board.callInternal(exit);
        EXPECT_GE(failures, 2u) << init;
        for (const char *line : lines)
            EXPECT_TRUE(seen.contains(line)) << line;
    }
}

}  // namespace
