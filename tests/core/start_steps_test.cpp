// The start-up of the small core modules when one of their own steps cannot be done.
#include "tests/core/misc_fixture.h"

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
        for (u32 nth = 1;; ++nth) {
            board.callInternal(exit);
            board.failAllocation(nth);
            const int result = board.callInternal(init);
            const bool failed = board.allocationFailed();
            board.failAllocation(0);
            EXPECT_EQ(result, failed ? -1 : 0) << init << " " << nth;
            EXPECT_EQ(Device::exists(published), result == 0) << init << " " << nth;
            if (std::string_view(module) == "Partion") {
                EXPECT_EQ(ask(7, 1540).empty(), result != 0) << nth;
            }
            if (!failed)
                break;
            ++failures;
        }
        board.callInternal(exit);
        EXPECT_GE(failures, 2u) << init;
        for (const char *line : lines)
            EXPECT_TRUE(board.logged(line)) << line;
    }
}

}  // namespace
