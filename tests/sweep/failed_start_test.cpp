// The default board's load, with each of its allocations, handles, bus transfers and SoC operations failing in turn:
// the driver loads all the same, its unload leaves nothing behind, and the class that made the failed call says so:
// its start fails with its own error, or it logs the step that it goes past. A run fails each place of a load once
// (a place is the stack of the driver's functions that make a call), and some of the kernel's sites; ZEL_SWEEP=all
// fails every call.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <numeric>
#include <random>
#include <regex>
#include <set>
#include <span>
#include <sstream>

#include "tests/demo/demo.h"
#include "tests/rig/linux_names.h"
#include "tests/rig/module_file.h"
#include "tests/rig/rig.h"
#include "tests/rig/tolerated_steps.h"
#include "tests/sweep/hostile.h"

using namespace rig;
using sweep::takesAll;

namespace {

enum class Fault {
    Handle,    // an allocation or handle of the platform, on any thread
    Kernel,    // an allocation or user copy of the kernel, on the loading thread
    Transfer,  // an I2C transaction or SPI message
    Soc,       // a SoC operation, or the request of a pin's interrupt
};

constexpr int kShards = 16;
constexpr size_t kSample = 24;   // of each kind, when not all are taken and the sites have no place
constexpr size_t kAttempts = 4;  // loads that may fail some other place before a wanted one is given up
constexpr u32 kSeed = 16;
constexpr u32 kUnreachable = 1U << 30;  // a kernel site that a load never reaches
constexpr std::string_view kLoadFailed = "ZEL Driver Initial Failed !";

struct Sites {
    u32 handles = 0;
    u32 kernel = 0;
    u64 transfers = 0;
    u32 operations = 0;
};

// The driver's errors and warnings in a log, each line once. The entry's summaries of a load in which a start failed
// and of an unload in which a stop failed name no class, so they are the trace of no failure: a class whose start
// fails says so itself.
std::set<std::string> noticesOf(const std::string &log)
{
    constexpr std::array<std::string_view, 2> kSummaries{kLoadFailed, "ZEL Driver Exit Failed !"};
    std::set<std::string> notices;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const bool isNotice =
            line.starts_with("[zel] ERROR") || line.starts_with("[zel] WARN") || line.starts_with("[zel] ASSERT");
        const bool isSummary = std::ranges::any_of(
            kSummaries, [&line](std::string_view summary) { return line.find(summary) != std::string::npos; });
        if (isNotice && !isSummary) {
            notices.insert(line);
        }
    }
    return notices;
}

// A kernel with fault injection names the function that made each failed call.
bool sitesHaveNames() { return Board::canFailAllocations(); }

// The module's init by both of its names, as its symbol table and as a dump of the kernel's give it.
constexpr std::array<std::string_view, 6> kEntries{"init_module",       "zel_init",      "ZEL_drvInit",
                                                   "ZEL_subModuleInit", "startIfWanted", "run"};

// The function that starts the class, or the thread, that a traced call or line came from: the outermost of the
// driver's own on its stack, past the entry's and lib/'s.
std::string classOf(std::span<const std::string> callers)
{
    while (callers.size() > 1 &&
           (std::ranges::find(kEntries, callers.back()) != kEntries.end() || rig::isLibHelper(callers.back()))) {
        callers = callers.first(callers.size() - 1);
    }
    return callers.empty() ? "no function of zel.ko" : callers.back();
}

// The innermost function of the driver on a stack, past lib/'s helpers, as failedSite() names it.
std::string siteOf(std::span<const std::string> callers)
{
    const auto site = std::ranges::find_if_not(callers, rig::isLibHelper);
    return site != callers.end() ? *site : callers.empty() ? "no function of zel.ko" : callers.back();
}

Fault faultOf(TracedCall::Kind kind)
{
    switch (kind) {
    case TracedCall::Allocation:
        return Fault::Handle;
    case TracedCall::Transfer:
        return Fault::Transfer;
    case TracedCall::Operation:
        return Fault::Soc;
    default:
        return Fault::Kernel;
    }
}

constexpr std::array<std::string_view, 4> kFaultNames{"Handle", "Kernel", "Transfer", "Soc"};

// A call's place: its kind and the driver's functions on its stack, lib/'s helpers passed over, so that a loop that
// makes the call many times is one place.
std::string placeOf(const TracedCall &call)
{
    std::string place(kFaultNames.at(static_cast<size_t>(faultOf(call.kind))));
    for (const std::string &caller : call.callers) {
        if (!rig::isLibHelper(caller)) {
            place += (place.size() == kFaultNames.at(static_cast<size_t>(faultOf(call.kind))).size() ? ": " : " < ");
            place += caller;
        }
    }
    return place;
}

// A place of the clean load, and the numbers of its calls among those of its kind.
struct Place {
    std::string name;
    std::vector<u64> calls;
};

// The places of each kind, in the order of their first calls. Empty where the sites have no place, as a load's threads
// made more or fewer calls than were counted: such a load is no map of the sites.
using Places = std::array<std::optional<std::vector<Place>>, 4>;
Places placesOf(const std::vector<TracedCall> &calls, const Sites &sites)
{
    std::array<u64, 4> traced{};
    Places places;
    std::array<std::map<std::string, size_t>, 4> indexes;
    for (const Fault fault : {Fault::Handle, Fault::Transfer, Fault::Soc}) {
        places.at(static_cast<size_t>(fault)).emplace();
    }
    for (const TracedCall &call : calls) {
        if (call.kind == TracedCall::Notice) {
            continue;
        }
        const auto fault = static_cast<size_t>(faultOf(call.kind));
        const std::string name = placeOf(call);
        auto [index, isNew] = indexes.at(fault).try_emplace(name, places.at(fault)->size());
        if (isNew) {
            places.at(fault)->push_back(Place{name, {}});
        }
        places.at(fault)->at(index->second).calls.push_back(++traced.at(fault));
    }
    if (traced[0] != sites.handles || traced[2] != sites.transfers || traced[3] != sites.operations) {
        ADD_FAILURE() << "the clean load traced " << traced[0] << " allocations and handles, " << traced[2]
                      << " transfers and " << traced[3] << " SoC operations, but counted " << sites.handles << ", "
                      << sites.transfers << " and " << sites.operations;
        return {};
    }
    return places;
}

// A clean load, with every class, counts the sites, and keeps what the driver says without a failure.
struct CleanLoad {
    Sites sites;
    std::set<std::string> notices;  // of the load and the unload
    Places places;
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
        const u32 operationsBefore = board.socOperationCount();
        board.load();
        if (board.logged(kLoadFailed)) {
            ADD_FAILURE() << "the clean load failed a start";
        }
        const Sites counted{Board::allocationsSoFar() - before, board.kernelSitesReached(), board.transferCount(),
                            board.socOperationCount() - operationsBefore};
        Places places;
        if (sitesHaveNames()) {
            board.traceCalls(false);
            places = placesOf(board.tracedCalls(), counted);
        }
        for (const std::string &problem : board.finish()) {
            ADD_FAILURE() << "the clean load: " << problem;
        }
        std::cout << "A load has " << counted.handles << " allocations and handles, " << counted.kernel
                  << " sites in the kernel, " << counted.transfers << " transfers and " << counted.operations
                  << " SoC operations\n";
        for (const Fault fault : {Fault::Handle, Fault::Transfer, Fault::Soc}) {
            if (const auto &ofTheKind = places.at(static_cast<size_t>(fault))) {
                std::cout << "Places of the kind " << kFaultNames.at(static_cast<size_t>(fault)) << ": "
                          << ofTheKind->size() << "\n";
            }
        }

        return CleanLoad{counted, noticesOf(board.log()), places};
    }();
    return clean;
}

// A shard's loads: each takes the first of its numbers that fails the place that it is there for, if any does.
struct Wanted {
    std::string place;  // empty where any site will do
    std::vector<u64> numbers;
};

// This shard's part of the loads: every kShards-th site, or place, or of a sample that a fixed seed draws.
std::vector<Wanted> wantedOfShard(u64 count, const std::optional<std::vector<Place>> &places, int shard)
{
    std::vector<Wanted> all;
    if (!takesAll() && places) {
        for (const Place &place : *places) {
            // Its own calls first, then the first call's neighbours: another thread may have come between.
            Wanted wanted{place.name, {}};
            for (const u64 nth : place.calls) {
                if (wanted.numbers.size() < kAttempts) {
                    wanted.numbers.push_back(nth);
                }
            }
            for (u64 step = 1; wanted.numbers.size() < kAttempts && step <= kAttempts; ++step) {
                for (const u64 nth : {place.calls.front() + step, place.calls.front() - step}) {
                    if (nth >= 1 && nth <= count && wanted.numbers.size() < kAttempts &&
                        std::ranges::find(wanted.numbers, nth) == wanted.numbers.end()) {
                        wanted.numbers.push_back(nth);
                    }
                }
            }
            all.push_back(std::move(wanted));
        }
    } else {
        std::vector<u64> numbers(count);
        std::iota(numbers.begin(), numbers.end(), 1);
        if (!takesAll() && count > kSample) {
            std::shuffle(numbers.begin(), numbers.end(), std::mt19937(kSeed));
            numbers.resize(kSample);
            std::ranges::sort(numbers);
        }
        for (const u64 nth : numbers) {
            all.push_back(Wanted{{}, {nth}});
        }
    }
    std::vector<Wanted> mine;
    for (size_t index = shard; index < all.size(); index += kShards) {
        mine.push_back(all[index]);
    }
    return mine;
}

class FailedStart : public testing::TestWithParam<std::tuple<Fault, int>> {};

// A fault of the kernel's, not the driver's: when naming an input device's node fails, devtmpfs makes the node under
// the device's bare name (/dev/eventN) and later removes it under its proper one (/dev/input/eventN), so the bare node
// outlives the device. Once the driver is gone such a node is removed here; anything else left is still a failure.
void removeTheKernelsStrayInputNodes(Board &board)
{
    if (!board.logged("FAULT_INJECTION") || !board.logged("input_devnode") || board.withdraw("zel") != 0) {
        return;
    }
    static const std::regex kBareName("event[0-9]+");
    for (const auto &entry : std::filesystem::directory_iterator("/dev")) {
        if (std::regex_match(entry.path().filename().string(), kBareName)) {
            std::cout << "The kernel failed to name " << entry.path() << " and left it; removed\n";
            std::filesystem::remove(entry.path());
        }
    }
}

struct Outcome {
    bool reached = false;
    std::string place;                   // of the call that failed, if known
    std::optional<std::string> problem;  // what the class did that it should not have
    bool shown = false;                  // the problem is the kernel's own, and only shown
};

// Lines of the fault-code report, which are the same whatever failed, and so the trace of no failure.
constexpr std::array<std::string_view, 2> kReportFunctions{"ZEL_tibWrite", "ZEL_tibRemove"};

// Whether a failure of the kernel's is judged as the driver's: inside one of core/linux's wrappers of its calls,
// whose result the wrapper passes on.
bool isInAWrapper(const std::string &site)
{
    return std::ranges::find(rig::generated::kLinuxWrappers, site) != std::end(rig::generated::kLinuxWrappers) &&
           std::ranges::find(kEntries, site) == kEntries.end();
}

// What the class that made the failed call did about it: the lines that it logged, new against the clean load,
// after the failure and before the unload; nothing of another class, of the entry or of the fault-code report.
std::optional<std::string> judge(const TracedCall &failed, const std::vector<TracedCall> &notices, bool startFailed)
{
    const std::string theClass = classOf(failed.callers);
    const std::string site = siteOf(failed.callers);
    const std::set<std::string> &before = cleanLoad().notices;
    std::vector<std::string> own;
    std::vector<std::string> others;
    bool anotherFailed = false;  // another class than the entry logged an error
    for (const TracedCall &notice : notices) {
        if (before.contains(notice.text) || noticesOf(notice.text).empty()) {
            continue;
        }
        const std::string noticesClass = classOf(notice.callers);
        const bool isReport = std::ranges::find(kReportFunctions, siteOf(notice.callers)) != kReportFunctions.end();
        const bool counts = noticesClass == theClass && !isReport;
        (counts ? own : others).push_back(notice.text);
        anotherFailed = anotherFailed || (noticesClass != theClass && !isReport &&
                                          std::ranges::find(kEntries, noticesClass) == kEntries.end() &&
                                          !notice.text.starts_with("[zel] WARN"));
    }
    const auto lines = [&own, &others] {
        std::string text;
        for (const std::string &line : own) {
            text += "\n    its own: " + line;
        }
        for (const std::string &line : others) {
            text += "\n    not its own: " + line;
        }
        return text;
    };
    // The entry names a step of its own whose start failed, also where that result does not fail the load, as for
    // the flash's partitions, which a board need not describe.
    startFailed = startFailed || std::ranges::any_of(notices, [&theClass](const TracedCall &notice) {
                      return notice.text.find("(ZEL_drvInit|") != std::string::npos &&
                             notice.text.find("): " + theClass + "()") != std::string::npos;
                  });
    const std::string where = "in " + site + ", of the class " + theClass + ", ";
    if (own.empty()) {
        if (isSilentByDesign(site, failed.text)) {
            return std::nullopt;
        }
        return where + "and its class logged nothing of it; its start " + (startFailed ? "failed" : "went on") +
               lines();
    }
    // A class that goes past the step may leave others without what it would have made, and their starts fail: then
    // one of them says why. A load that failed with no other class's error is this class's start failing.
    if (isLoggedAndGonePast(site, own)) {
        if (!startFailed || anotherFailed) {
            return std::nullopt;
        }
        // Or the start failed of a later step of its own, which says so in an error besides the step's line.
        if (std::ranges::any_of(own, [&site](const std::string &line) {
                return !line.starts_with("[zel] WARN") && !isLoggedAndGonePast(site, std::array{line});
            })) {
            return std::nullopt;
        }
        return where +
               "and its class logged a step that it goes past, but the load failed and no other class logged "
               "an error" +
               lines();
    }
    if (startFailed) {
        if (std::ranges::any_of(own, [](const std::string &line) { return !line.starts_with("[zel] WARN"); })) {
            return std::nullopt;
        }
        return where + "and its start failed with no error of its own" + lines();
    }
    return where + "and its class logged it and went on, which no row of the steps gone past allows" + lines();
}

// One load and unload with the nth site failing.
Outcome loadFailing(Fault fault, u64 nth)
{
    Board board;
    demo::fit(board);
    if (sitesHaveNames()) {
        board.traceNotices();
    }
    switch (fault) {
    case Fault::Handle:
        board.failAllocation(nth);
        break;
    case Fault::Kernel:
        board.failInKernel(nth);
        break;
    case Fault::Transfer:
        board.failTransfer(nth);
        break;
    case Fault::Soc:
        board.failSocOperation(nth);
        break;
    }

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
    }
    // A load that had fewer sites than counted fails none in the unload instead. Only the countdown that was set is
    // stopped: a kernel without fault injection has none for allocations.
    if (fault == Fault::Handle) {
        board.failAllocation(0);
    } else if (fault == Fault::Transfer) {
        board.failTransfer(0);
    } else if (fault == Fault::Soc) {
        board.failSocOperation(0);
    }

    // What the driver said of the failure: after the line that tells of it, and before the unload begins.
    const std::string log = board.log();
    const std::optional<TracedCall> failed = sitesHaveNames() ? board.failedCall() : std::nullopt;
    std::vector<TracedCall> notices;
    if (sitesHaveNames()) {
        std::ranges::copy_if(
            rig::tracedCalls(afterLastFailure(log), [](Address address) { return functionAt("zel", address); }),
            std::back_inserter(notices), [](const TracedCall &call) { return call.kind == TracedCall::Notice; });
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
            outcome.problem = judge(*failed, notices, startFailed);
        }
    }
    return outcome;
}

TEST_P(FailedStart, LeavesTheDriverLoadedAndItsUnloadClean)
{
    const auto [fault, shard] = GetParam();
    if (fault == Fault::Handle && !Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    // 4.9 has fault injection, but not fail-nth, which picks the call of one thread that fails.
    if (fault == Fault::Kernel && !Board::canFailInKernel())
        GTEST_SKIP() << "needs fault injection and /proc/thread-self/fail-nth";
    const Sites &sites = cleanLoad().sites;
    const std::array<u64, 4> counts{sites.handles, sites.kernel, sites.transfers, sites.operations};
    const u64 count = counts.at(static_cast<size_t>(fault));

    const Time start = now();
    const std::vector<Wanted> wanted = wantedOfShard(count, cleanLoad().places.at(static_cast<size_t>(fault)), shard);
    size_t loads = 0;
    size_t reached = 0;
    std::vector<std::string> problems;
    std::vector<std::string> shown;
    std::vector<std::string> missed;
    // After one failure the kernel may be unfit for the next; a failure that the class mishandled leaves it as it was.
    for (auto one = wanted.begin(); one != wanted.end() && !HasFailure(); ++one) {
        bool hit = false;
        for (auto nth = one->numbers.begin(); nth != one->numbers.end() && !hit && !HasFailure(); ++nth) {
            const Outcome outcome = loadFailing(fault, *nth);
            ++loads;
            reached += outcome.reached ? 1 : 0;
            hit = one->place.empty() || outcome.place == one->place;
            if (outcome.problem) {
                const std::string what = "site " + std::to_string(*nth) + " failed " +
                                         (outcome.place.empty() ? "somewhere" : outcome.place) + ": " +
                                         *outcome.problem;
                (outcome.shown ? shown : problems).push_back(what);
            }
        }
        if (!hit) {
            missed.push_back(one->place);
        }
    }
    std::cout << wanted.size()
              << (cleanLoad().places.at(static_cast<size_t>(fault)) && !takesAll() ? " places" : " sites") << " of "
              << count << " sites wanted, in " << loads << " loads, " << reached << " reached, in "
              << (now() - start) / 1s << " s of the board's time\n";
    if (!sitesHaveNames()) {
        std::cout << "Without fault injection the sites have no names, and what became of a failure is not checked\n";
    }
    for (const std::string &place : missed) {
        std::cout << "No load failed the place " << place << "\n";
    }
    for (const std::string &what : shown) {
        std::cout << "The kernel's " << what << ", and neither did a start fail nor did the driver log it\n";
    }
    for (const std::string &what : problems) {
        ADD_FAILURE() << what;
    }
}

std::string nameOf(const testing::TestParamInfo<FailedStart::ParamType> &info)
{
    return std::string(kFaultNames.at(static_cast<size_t>(std::get<0>(info.param)))) +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sweep, FailedStart,
                         testing::Combine(testing::Values(Fault::Handle, Fault::Kernel, Fault::Transfer, Fault::Soc),
                                          testing::Range(0, kShards)),
                         nameOf);

}  // namespace
