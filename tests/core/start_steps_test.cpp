// The start-up of the small core modules when one of their own steps cannot be done.
#include "tests/core/misc_fixture.h"
#include "tests/rig/start_steps.h"

using namespace rig;

namespace {

using StartSteps = MiscTest;

// Each allocation and handle of an Init fails in turn, in the order of its steps. The Init then fails, and whatever it
// publishes last is absent; each step logs its own line, unless its failure is silent by design; after a start that
// failed, the misc device has no partition table to give.
TEST_F(StartSteps, AFailedStepFailsTheStartAndPublishesNothingHalfMade)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    struct Step {
        const char *kind;  // of the handle (Board::resources())
        const char *line;  // or null, where kSilentSteps lists the step
    };
    const struct {
        const char *module;
        const char *published;
        std::vector<Step> steps;
    } cases[] = {
        {"Partion", "/dev/zelPartion", {{"mutex", nullptr}, {"device", "Create Partion dev failed !"}}},
        {"chnMap",
         "/dev/zelChnMap",
         {{"memory", "Fail to malloc memory !"}, {"device", "Fail to create chnMap cdev!"}}},
        {"commMap", "/dev/zelCommMap", {{"memory", "Fail to malloc memory !"}, {"device", nullptr}}},
        {"cpu",
         "/proc/joq_root/zelCpu/cpuVer",
         {{"mutex", "Fail to create mutex!"},
          {"device", "Create cdev failed !"},
          {"proc_dir", "JOQ_kProcCreate failed!"},
          {"proc_file", "JOQ_kProcAddFile failed!"}}},
    };
    loadBare();
    plant({{121, noise(32, 121)}});

    for (const auto &[module, published, steps] : cases) {
        const std::string init = std::string("ZEL_") + module + "Init";
        const std::string exit = std::string("ZEL_") + module + "Exit";
        SCOPED_TRACE(init);
        // What a start says when nothing fails, and the handles of its steps.
        board.callInternal(exit);
        const auto idle = Board::resources();
        board.clearLog();
        ASSERT_EQ(board.callInternal(init), 0);
        const std::set<std::string> usual = problemsIn(board.log());
        const auto held = Board::resources();
        for (const Step &step : steps) {
            EXPECT_EQ(held.at(step.kind) - idle.at(step.kind),
                      std::ranges::count(steps, std::string_view(step.kind), &Step::kind))
                << "the steps are not the handles of a whole start: " << step.kind;
        }
        board.callInternal(exit);

        u32 failures = 0;
        const auto whole = failEachAllocation(
            board,
            [&] {
                board.clearLog();
                return board.callInternal(init);
            },
            [&](const FailedRun &run) {
                SCOPED_TRACE("allocation " + std::to_string(run.nth));
                EXPECT_EQ(run.result, -1);
                EXPECT_FALSE(Device::exists(published));
                std::set<std::string> news;
                std::ranges::set_difference(problemsIn(board.log()), usual, std::inserter(news, news.end()));
                if (run.nth > steps.size()) {
                    ADD_FAILURE() << "more steps than listed";
                } else if (const Step &step = steps[run.nth - 1]; step.line) {
                    EXPECT_TRUE(board.logged(step.line)) << step.line;
                    EXPECT_FALSE(news.empty()) << "the start failed without a word";
                } else {
                    EXPECT_TRUE(isSilentByDesign(init, step.kind)) << step.kind;
                    EXPECT_TRUE(news.empty()) << *news.begin();
                }
                if (std::string_view(module) == "Partion") {
                    EXPECT_TRUE(ask(7, 1540).empty());
                }
                board.callInternal(exit);
                ++failures;
                return true;
            });
        EXPECT_EQ(whole, 0);
        EXPECT_TRUE(Device::exists(published));
        if (std::string_view(module) == "Partion") {
            EXPECT_FALSE(ask(7, 1540).empty());
        }
        board.callInternal(exit);
        EXPECT_EQ(failures, steps.size());
    }
}

}  // namespace
