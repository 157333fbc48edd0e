// The default board's load, with each of its allocations, handles, claims, bus transfers and SoC operations failing in
// turn: the driver loads all the same, its unload leaves nothing behind, and the class that made the failed call says
// so: its start fails with its own error, or it logs the step that it goes past. A run fails each place of a load once
// (a place is the stack of the driver's functions that make a call, with the call site in each), and some of the
// kernel's sites; ZEL_SWEEP=all fails every call.
#include <algorithm>
#include <iostream>
#include <set>

#include "tests/demo/demo.h"
#include "tests/rig/module_file.h"
#include "tests/rig/rig.h"
#include "tests/rig/tolerated_steps.h"
#include "tests/sweep/failed_call.h"
#include "tests/sweep/hostile.h"

using namespace rig;
using namespace sweep;

namespace {

constexpr int kShards = 48;  // of each kind: a Handle shard then takes some seven places, well within a test's time
constexpr u32 kUnreachable = 1U << 30;  // a kernel site that a load never reaches

// A kernel with fault injection names the function that made each failed call.
bool sitesHaveNames() { return Board::canFailAllocations(); }

// A clean load, with every class, counts the sites, and keeps what the driver says without a failure.
struct CleanLoad {
    Sites sites;
    std::set<std::string> notices;  // of the load and the unload
    Places places;
    std::vector<TracedCall> calls;  // of the load, where the sites have names
};

// Done once in each run of the program.
const CleanLoad &cleanLoad()
{
    static const CleanLoad clean = [] {
        Board board;
        demo::fit(board);
        if (Board::canFailInKernel()) {
            board.failInKernel(kUnreachable);
        }
        if (sitesHaveNames()) {
            board.traceCalls();
        }
        const u32 before = Board::allocationsSoFar();
        const u32 claimsBefore = Board::canFailClaims() ? Board::claimsSoFar() : 0;
        const u32 operationsBefore = board.socOperationCount();
        board.load();
        if (board.logged(kLoadFailed)) {
            ADD_FAILURE() << "the clean load failed a start";
        }
        const Sites counted{Board::allocationsSoFar() - before, board.kernelSitesReached(), board.transferCount(),
                            board.socOperationCount() - operationsBefore,
                            Board::canFailClaims() ? Board::claimsSoFar() - claimsBefore : 0};
        Places places;
        std::vector<TracedCall> calls;
        if (sitesHaveNames()) {
            board.traceCalls(false);
            calls = board.tracedCalls();
            places = placesOf(calls, counted);
        }
        for (const std::string &problem : board.finish()) {
            ADD_FAILURE() << "the clean load: " << problem;
        }
        std::cout << "A load has " << counted.handles << " allocations and handles, " << counted.kernel
                  << " sites in the kernel, " << counted.transfers << " transfers and " << counted.operations
                  << " SoC operations and " << counted.claims << " claims\n";
        for (const Fault fault : {Fault::Handle, Fault::Transfer, Fault::Soc, Fault::Claim}) {
            if (const auto &ofTheKind = places.at(static_cast<size_t>(fault))) {
                std::cout << "Places of the kind " << kFaultNames.at(static_cast<size_t>(fault)) << ": "
                          << ofTheKind->size() << "\n";
            }
        }

        return CleanLoad{counted, noticesOf(board.log()), places, std::move(calls)};
    }();
    return clean;
}

class FailedStart : public testing::TestWithParam<std::tuple<Fault, int>> {};

// One load and unload with the nth site failing.
Outcome loadFailing(Fault fault, u64 nth)
{
    Board board;
    demo::fit(board);
    // Its calls are traced as well, so that the judge sees what the class did after the failure.
    if (sitesHaveNames()) {
        board.traceNotices();
        board.traceCalls();
    }
    failNth(board, fault, nth);

    const u32 operationsBefore = board.socOperationCount();
    bool refused = false;
    try {
        board.load();
    } catch (const std::system_error &error) {
        // Only the kernel's own loading, before the Init, can refuse: the driver starts whatever did start.
        EXPECT_TRUE(fault == Fault::Kernel && !board.logged("ZEL Build on")) << "site " << nth << ": " << error.what();
        refused = true;
    }
    bool reached = false;
    switch (fault) {
    case Fault::Handle:
        reached = board.allocationFailed();
        break;
    case Fault::Kernel:
        reached = board.kernelSitesReached() == nth;
        break;
    case Fault::Transfer:
        reached = board.transferCount() >= nth;
        break;
    case Fault::Soc:
        reached = board.socOperationCount() - operationsBefore >= nth;
        break;
    case Fault::Claim:
        reached = board.claimFailed();
        break;
    case Fault::Release:
        reached = board.releaseFailed();
        break;
    }
    // A load that had fewer sites than counted fails none in the unload instead. Only the countdown that was set is
    // stopped: a kernel without fault injection has none for allocations.
    if (fault != Fault::Kernel) {
        failNth(board, fault, 0);
    }

    // What the driver said and did after the failure, and before the unload begins.
    if (sitesHaveNames()) {
        board.traceCalls(false);
    }
    const std::string log = board.log();
    const std::optional<TracedCall> failed = sitesHaveNames() ? board.failedCall() : std::nullopt;
    std::vector<TracedCall> notices;
    Course course;
    if (sitesHaveNames()) {
        const auto functionAtZel = [](Address address) { return frameAt("zel", address); };
        const std::string_view after = afterLastFailure(log);
        course = Course{cleanLoad().calls,
                        rig::tracedCalls(std::string_view(log).substr(0, log.size() - after.size()), functionAtZel),
                        rig::tracedCalls(after, functionAtZel)};
        std::ranges::copy_if(course.sinceFailure, std::back_inserter(notices),
                             [](const TracedCall &call) { return call.kind == TracedCall::Notice; });
    }
    // The entry's summary tells whether a step's result was a failure: with one failure, whether that step's was.
    const bool startFailed = log.find(kLoadFailed) != std::string::npos;

    removeTheKernelsStrayInputNodes(board);
    for (const std::string &problem : board.finish()) {
        ADD_FAILURE() << "site " << nth << ": " << problem;
    }
    if (testing::Test::HasFailure()) {
        std::cout << "The kernel's log with site " << nth << " failing:\n" << board.wholeLog() << std::flush;
    }

    Outcome outcome{.reached = reached};
    if (failed) {
        outcome.place = placeOf(*failed);
    }
    if (reached && sitesHaveNames() && !refused) {
        const std::string site = failed ? siteOf(failed->callers) : "no function of zel.ko";
        if (!failed && fault != Fault::Kernel) {
            outcome.problem = "a failure without its stack";
        } else if (fault == Fault::Kernel && !isInAWrapper(site)) {
            // The kernel goes on past many failures of its own, inside calls of the driver that then succeed, such
            // as a device's event to user space, and before the driver's Init: those are shown when nothing is
            // logged, not failed.
            if (std::ranges::none_of(notices,
                                     [](const TracedCall &notice) {
                                         return !cleanLoad().notices.contains(notice.text) &&
                                                !noticesOf(notice.text).empty();
                                     }) &&
                !isSilentByDesign(site)) {
                outcome.problem = "in " + site;
                outcome.shown = true;
            }
        } else {
            outcome.problem = judge(*failed, notices, cleanLoad().notices, startFailed, kLoggedSteps, course);
        }
    }
    return outcome;
}

TEST_P(FailedStart, LeavesTheDriverLoadedAndItsUnloadClean)
{
    const auto [fault, shard] = GetParam();
    if ((fault == Fault::Handle && !Board::canFailAllocations()) || (fault == Fault::Claim && !Board::canFailClaims()))
        GTEST_SKIP() << "needs fault injection";
    // 4.9 has fault injection, but not fail-nth, which picks the call of one thread that fails.
    if (fault == Fault::Kernel && !Board::canFailInKernel())
        GTEST_SKIP() << "needs fault injection and /proc/thread-self/fail-nth";
    const Sites &sites = cleanLoad().sites;
    const std::array<u64, kFaultNames.size()> counts{sites.handles, sites.kernel, sites.transfers, sites.operations,
                                                     sites.claims};
    const u64 count = counts.at(static_cast<size_t>(fault));

    const Time start = now();
    const std::vector<Wanted> wanted =
        wantedOfShard(count, cleanLoad().places.at(static_cast<size_t>(fault)), shard, kShards);
    const Tries tries = tryWanted(wanted, [fault](u64 nth) { return loadFailing(fault, nth); });
    reportTries(tries, wanted.size(), cleanLoad().places.at(static_cast<size_t>(fault)) && !takesAll(), count, "loads",
                start);
    if (!sitesHaveNames()) {
        std::cout << "Without fault injection the sites have no names, and what became of a failure is not checked\n";
    }
    for (const std::string &what : tries.shown) {
        std::cout << "The kernel's " << what << ", and neither did a start fail nor did the driver log it\n";
    }
}

std::string nameOf(const testing::TestParamInfo<FailedStart::ParamType> &info)
{
    return std::string(kFaultNames.at(static_cast<size_t>(std::get<0>(info.param)))) +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sweep, FailedStart,
                         testing::Combine(testing::Values(Fault::Handle, Fault::Kernel, Fault::Transfer, Fault::Soc,
                                                          Fault::Claim),
                                          testing::Range(0, kShards)),
                         nameOf);

}  // namespace
