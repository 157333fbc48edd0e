// The default board's load, with each of its allocations, handles, bus transfers and SoC operations failing in turn:
// the driver loads all the same, its unload leaves nothing behind, and the failure leaves a trace. A run takes a fixed
// sample: a site of each class's start, and some of the kernel's; ZEL_SWEEP=all takes all.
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
#include "tests/rig/rig.h"
#include "tests/rig/silent_steps.h"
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
constexpr size_t kSample = 24;  // of each kind, when not all are taken and the sites have no class
constexpr u32 kSeed = 16;
constexpr u32 kUnreachable = 1U << 30;  // a kernel site that a load never reaches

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
    constexpr std::array<std::string_view, 2> kSummaries{"ZEL Driver Initial Failed !", "ZEL Driver Exit Failed !"};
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

// The function that starts the class, or the thread, that a traced call came from. Its stack is cut short where it is
// deep, so a class's deep calls may have a group of their own.
std::string classOf(const TracedCall &call)
{
    constexpr std::array<std::string_view, 5> kEntries{"init_module", "ZEL_drvInit", "ZEL_subModuleInit",
                                                       "startIfWanted", "run"};
    std::span callers(call.callers);
    while (callers.size() > 1 &&
           (std::ranges::find(kEntries, callers.back()) != kEntries.end() || rig::isLibHelper(callers.back()))) {
        callers = callers.first(callers.size() - 1);
    }
    return callers.empty() ? "no function of zel.ko" : callers.back();
}

// The sample of each kind, by the numbers of its sites: one site of each class, of whichever kind a fixed seed draws
// among the platform's allocations and handles, the transfers and the SoC operations that the class's start makes, as
// a clean load traced them. The kernel's sites have no class: most lie in its own loading, and a class's lie inside
// the platform's calls. Empty where the sites have no class.
using Sample = std::array<std::optional<std::vector<u64>>, 4>;
Sample sampleOf(const std::vector<TracedCall> &calls, const Sites &sites)
{
    std::map<std::string, std::vector<std::pair<Fault, u64>>> byClass;
    std::array<u64, 4> traced{};
    for (const TracedCall &call : calls) {
        const Fault fault = call.kind == TracedCall::Allocation ? Fault::Handle
                            : call.kind == TracedCall::Transfer ? Fault::Transfer
                                                                : Fault::Soc;
        byClass[classOf(call)].emplace_back(fault, ++traced.at(static_cast<size_t>(fault)));
    }
    Sample sample;
    // A load whose threads made more or fewer calls than the counted one is no map of the sites.
    if (traced[0] != sites.handles || traced[2] != sites.transfers || traced[3] != sites.operations) {
        ADD_FAILURE() << "the clean load traced " << traced[0] << " allocations and handles, " << traced[2]
                      << " transfers and " << traced[3] << " SoC operations, but counted " << sites.handles << ", "
                      << sites.transfers << " and " << sites.operations;
        return sample;
    }
    for (const Fault fault : {Fault::Handle, Fault::Transfer, Fault::Soc}) {
        sample.at(static_cast<size_t>(fault)).emplace();
    }
    std::mt19937 random(kSeed);
    for (auto &[name, ofTheClass] : byClass) {
        const auto [fault, nth] =
            ofTheClass.at(std::uniform_int_distribution<size_t>(0, ofTheClass.size() - 1)(random));
        sample.at(static_cast<size_t>(fault))->push_back(nth);
    }
    for (auto &numbers : sample) {
        if (numbers) {
            std::ranges::sort(*numbers);
        }
    }
    return sample;
}

// A clean load, with every class, counts the sites, and keeps what the driver says without a failure.
struct CleanLoad {
    Sites sites;
    std::set<std::string> notices;  // of the load and the unload
    Sample sample;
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
        const Sites counted{Board::allocationsSoFar() - before, board.kernelSitesReached(), board.transferCount(),
                            board.socOperationCount() - operationsBefore};
        Sample sample;
        if (sitesHaveNames()) {
            board.traceCalls(false);
            sample = sampleOf(board.tracedCalls(), counted);
        }
        for (const std::string &problem : board.finish()) {
            ADD_FAILURE() << "the clean load: " << problem;
        }
        std::cout << "A load has " << counted.handles << " allocations and handles, " << counted.kernel
                  << " sites in the kernel, " << counted.transfers << " transfers and " << counted.operations
                  << " SoC operations\n";

        return CleanLoad{counted, noticesOf(board.log()), sample};
    }();
    return clean;
}

// This shard's numbers, from 1 to `count`: every kShards-th, or its part of the classes' sample, or of one that a
// fixed seed draws.
std::vector<u64> numbersOfShard(u64 count, const std::optional<std::vector<u64>> &ofTheClasses, int shard)
{
    std::vector<u64> all(count);
    std::iota(all.begin(), all.end(), 1);
    if (!takesAll() && ofTheClasses) {
        all = *ofTheClasses;
    } else if (!takesAll() && count > kSample) {
        std::shuffle(all.begin(), all.end(), std::mt19937(kSeed));
        all.resize(kSample);
        std::ranges::sort(all);
    }
    std::vector<u64> mine;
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
    std::optional<std::string> silentAt;  // the site of a failure that left no trace, if not silent by design
};

// One load and unload with the nth site failing.
Outcome loadFailing(Fault fault, u64 nth)
{
    Board board;
    demo::fit(board);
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
    const std::string afterTheFailure(afterLastFailure(log));
    const std::optional<std::string> site = board.failedSite();

    removeTheKernelsStrayInputNodes(board);
    for (const std::string &problem : board.finish()) {
        ADD_FAILURE() << "site " << nth << ": " << problem;
    }
    if (testing::Test::HasFailure()) {
        std::cout << "The kernel's log with site " << nth << " failing:\n" << board.wholeLog() << std::flush;
    }

    Outcome outcome{.reached = reached};
    const std::set<std::string> &before = cleanLoad().notices;
    const bool traced =
        refused || std::ranges::any_of(noticesOf(afterTheFailure),
                                       [&before](const std::string &notice) { return !before.contains(notice); });
    if (reached && sitesHaveNames() && !traced && !(site && isSilentByDesign(*site))) {
        outcome.silentAt = site.value_or("no function of zel.ko");
        std::cout << "Site " << nth << " failed without a trace, in " << *outcome.silentAt << "\n";
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(" failed at ") != std::string::npos) {
                std::cout << line << '\n';
            }
        }
        std::cout << std::flush;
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
    const std::vector<u64> numbers = numbersOfShard(count, cleanLoad().sample.at(static_cast<size_t>(fault)), shard);
    size_t reached = 0;
    std::vector<std::string> silent;
    // After one failure the kernel may be unfit for the next; a failure without a trace leaves it as it was.
    for (auto nth = numbers.begin(); nth != numbers.end() && !HasFailure(); ++nth) {
        const Outcome outcome = loadFailing(fault, *nth);
        reached += outcome.reached ? 1 : 0;
        if (outcome.silentAt) {
            silent.push_back("site " + std::to_string(*nth) + " in " + *outcome.silentAt);
        }
    }
    std::cout << numbers.size() << " of " << count << " sites tried, " << reached << " reached, in "
              << (now() - start) / 1s << " s of the board's time\n";
    if (!sitesHaveNames()) {
        std::cout << "Without fault injection the sites have no names, and what became of a failure is not checked\n";
    }
    // The kernel goes on past many failures of its own, inside calls of the driver that then succeed, such as a
    // device's event to user space: those are shown, not failed.
    for (const std::string &site : silent) {
        if (fault == Fault::Kernel) {
            std::cout << "The kernel's " << site << " failed, and neither did a start fail nor did the driver log it\n";
        } else {
            ADD_FAILURE() << site << " failed, and neither did a start fail with an error nor did the driver log it";
        }
    }
}

std::string nameOf(const testing::TestParamInfo<FailedStart::ParamType> &info)
{
    constexpr std::array kNames{"Handle", "Kernel", "Transfer", "Soc"};
    return std::string(kNames.at(static_cast<size_t>(std::get<0>(info.param)))) +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sweep, FailedStart,
                         testing::Combine(testing::Values(Fault::Handle, Fault::Kernel, Fault::Transfer, Fault::Soc),
                                          testing::Range(0, kShards)),
                         nameOf);

}  // namespace
