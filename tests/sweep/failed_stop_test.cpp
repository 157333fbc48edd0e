// The default board's unload, after a clean load, with each of its releases of handles, bus transfers and SoC
// operations failing in turn: the unload leaves nothing behind, the driver loads and unloads again cleanly on the same
// board, and the class whose stop made the failed call says so: its stop fails with its own error, or it is a step
// that goes past the failure. A run fails each place of an unload once; ZEL_SWEEP=all fails every call.
#include <algorithm>
#include <iostream>
#include <set>

#include "tests/demo/demo.h"
#include "tests/rig/module_file.h"
#include "tests/rig/rig.h"
#include "tests/sweep/failed_call.h"
#include "tests/sweep/hostile.h"

using namespace rig;
using namespace sweep;

namespace {

constexpr int kShards = 48;  // of each kind: a Release shard then takes some six places, well within a test's time
constexpr std::array kKinds{Fault::Release, Fault::Transfer, Fault::Soc};

// The calls of an unload are read from the log once the driver is gone, by the addresses of the load that it ended.
void keepTheDriversFunctions() { frameAt("zel", 0); }

// A clean unload of the default board counts the sites, and keeps what the driver says without a failure.
struct CleanUnload {
    Sites sites;
    std::set<std::string> notices;  // of the load and the unload
    Places places;
};

// Done once in each run of the program.
const CleanUnload &cleanUnload()
{
    static const CleanUnload clean = [] {
        Board board;
        demo::fit(board);
        board.load();
        if (board.logged(kLoadFailed)) {
            ADD_FAILURE() << "the clean load failed a start";
        }
        keepTheDriversFunctions();
        board.traceCalls();
        board.traceReleases();
        const u32 allocations = Board::allocationsSoFar();
        const u32 releases = Board::releasesSoFar();
        const u64 transfers = board.transferCount();
        const u32 operations = board.socOperationCount();
        board.unload();
        const Sites counted{.handles = Board::allocationsSoFar() - allocations,
                            .transfers = board.transferCount() - transfers,
                            .operations = board.socOperationCount() - operations,
                            .releases = Board::releasesSoFar() - releases};
        board.traceCalls(false);
        board.traceReleases(false);
        if (board.logged(kUnloadFailed)) {
            ADD_FAILURE() << "the clean unload failed a stop";
        }
        const Places places = placesOf(board.tracedCalls(), counted);
        const std::set<std::string> notices = noticesOf(board.log());
        for (const std::string &problem : board.finish()) {
            ADD_FAILURE() << "the clean unload: " << problem;
        }
        std::cout << "An unload has " << counted.releases << " releases, " << counted.transfers << " transfers and "
                  << counted.operations << " SoC operations\n";
        for (const Fault fault : kKinds) {
            if (const auto &ofTheKind = places.at(static_cast<size_t>(fault))) {
                std::cout << "Places of the kind " << kFaultNames.at(static_cast<size_t>(fault)) << ": "
                          << ofTheKind->size() << "\n";
            }
        }
        return CleanUnload{counted, notices, places};
    }();
    return clean;
}

class FailedStop : public testing::TestWithParam<std::tuple<Fault, int>> {};

// Each problem of a board, with what was going on.
void expectNone(const std::vector<std::string> &problems, const std::string &when)
{
    for (const std::string &problem : problems) {
        ADD_FAILURE() << when << ": " << problem;
    }
}

// One clean load, an unload with the nth site failing, and a clean load and unload again.
Outcome unloadFailing(Fault fault, u64 nth)
{
    Board board;
    demo::fit(board);
    board.load();
    const std::string what = "site " + std::to_string(nth);
    if (board.logged(kLoadFailed)) {
        ADD_FAILURE() << what << ": the load before it failed a start";
    }
    keepTheDriversFunctions();
    board.traceNotices();
    const size_t logBefore = board.log().size();
    const u32 releases = Board::releasesSoFar();
    const u64 transfers = board.transferCount();
    const u32 operations = board.socOperationCount();
    failNth(board, fault, nth);
    EXPECT_EQ(board.tryUnload(), 0) << what;
    Outcome outcome;
    switch (fault) {
    case Fault::Release:
        outcome.reached = Board::releasesSoFar() - releases >= nth;
        break;
    case Fault::Transfer:
        outcome.reached = board.transferCount() - transfers >= nth;
        break;
    default:
        outcome.reached = board.socOperationCount() - operations >= nth;
        break;
    }
    // An unload that had fewer sites than counted fails none in the next load instead.
    failNth(board, fault, 0);
    board.traceNotices(false);

    // What the driver said of the failure: after the line that tells of it, in this unload.
    const std::string log = board.log().substr(logBefore);
    const std::optional<TracedCall> failed = board.failedCall();
    std::vector<TracedCall> notices;
    std::ranges::copy_if(
        rig::tracedCalls(afterLastFailure(log), [](Address address) { return frameAt("zel", address); }),
        std::back_inserter(notices), [](const TracedCall &call) { return call.kind == TracedCall::Notice; });
    const bool stopFailed = log.find(kUnloadFailed) != std::string::npos;

    // The platform's modules stay, and nothing of the driver's may be left in them.
    for (const auto &[kind, count] : Board::resources()) {
        if (count != 0) {
            ADD_FAILURE() << what << ": the unload left behind " << kind << " " << count;
        }
    }
    // And it loads and unloads as before, with nothing more to say than a clean load and unload.
    const size_t reloadBefore = board.log().size();
    board.load();
    board.unload();
    for (const std::string &notice : noticesOf(board.log().substr(reloadBefore))) {
        if (!cleanUnload().notices.contains(notice)) {
            ADD_FAILURE() << what << ": the next load and unload logged " << notice;
        }
    }
    if (board.log().find(kUnloadFailed, reloadBefore) != std::string::npos ||
        board.log().find(kLoadFailed, reloadBefore) != std::string::npos) {
        ADD_FAILURE() << what << ": the next load or unload failed";
    }
    expectNone(board.finish(), what);
    if (testing::Test::HasFailure()) {
        std::cout << "The kernel's log with site " << nth << " failing:\n" << board.wholeLog() << std::flush;
    }

    if (failed) {
        outcome.place = placeOf(*failed);
    }
    if (outcome.reached) {
        outcome.problem =
            failed ? judgeStop(*failed, notices, cleanUnload().notices, stopFailed) : "a failure without its stack";
    }
    return outcome;
}

TEST_P(FailedStop, LeavesNothingAndTheDriverLoadsAgain)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    const auto [fault, shard] = GetParam();
    const Sites &sites = cleanUnload().sites;
    const u64 count = fault == Fault::Release    ? sites.releases
                      : fault == Fault::Transfer ? sites.transfers
                                                 : sites.operations;

    const Time start = now();
    const std::vector<Wanted> wanted =
        wantedOfShard(count, cleanUnload().places.at(static_cast<size_t>(fault)), shard, kShards);
    const Tries tries = tryWanted(wanted, [fault](u64 nth) { return unloadFailing(fault, nth); });
    reportTries(tries, wanted.size(), cleanUnload().places.at(static_cast<size_t>(fault)) && !takesAll(), count,
                "unloads", start);
}

std::string nameOf(const testing::TestParamInfo<FailedStop::ParamType> &info)
{
    return std::string(kFaultNames.at(static_cast<size_t>(std::get<0>(info.param)))) +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sweep, FailedStop, testing::Combine(testing::ValuesIn(kKinds), testing::Range(0, kShards)),
                         nameOf);

}  // namespace
