// The default board's load, with each of its allocations, handles and bus transfers failing in turn: the driver loads
// all the same, and its unload leaves nothing behind. A run takes a fixed sample of each; ZEL_SWEEP=all takes all.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <numeric>
#include <random>
#include <regex>

#include "tests/demo/demo.h"
#include "tests/rig/rig.h"
#include "tests/sweep/hostile.h"

using namespace rig;
using sweep::takesAll;

namespace {

enum class Fault {
    Handle,    // an allocation or handle of the platform, on any thread
    Kernel,    // an allocation or user copy of the kernel, on the loading thread
    Transfer,  // an I2C transaction or SPI message
};

constexpr int kShards = 16;
constexpr size_t kSample = 24;  // of each kind, when not all are taken
constexpr u32 kSeed = 16;
constexpr u32 kUnreachable = 1U << 30;

struct Sites {
    u32 handles = 0;
    u32 kernel = 0;
    u64 transfers = 0;
};

// A clean load, with every class, counts the sites. Done once in each run of the program.
const Sites &sitesOfALoad()
{
    static const Sites sites = [] {
        Board board;
        demo::fit(board);
        if (Board::canFailInKernel()) {
            board.failInKernel(kUnreachable);
        }
        const u32 before = Board::allocationsSoFar();
        board.load();
        const Sites counted{Board::allocationsSoFar() - before, board.kernelSitesReached(), board.transferCount()};
        for (const std::string &problem : board.finish()) {
            ADD_FAILURE() << "the clean load: " << problem;
        }
        std::cout << "A load has " << counted.handles << " allocations and handles, " << counted.kernel
                  << " sites in the kernel and " << counted.transfers << " transfers\n";
        return counted;
    }();
    return sites;
}

// This shard's numbers, from 1 to `count`: every kShards-th, or its part of a sample that a fixed seed draws.
std::vector<u64> numbersOfShard(u64 count, int shard)
{
    std::vector<u64> all(count);
    std::iota(all.begin(), all.end(), 1);
    if (!takesAll() && count > kSample) {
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

// One load and unload with the nth site failing. Whether the load came to that site.
bool loadFailing(Fault fault, u64 nth)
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
    }

    try {
        board.load();
    } catch (const std::system_error &error) {
        // Only the kernel's own loading, before the Init, can refuse: the driver starts whatever did start.
        EXPECT_TRUE(fault == Fault::Kernel && !board.logged("ZEL Build on")) << "site " << nth << ": " << error.what();
    }
    const bool reached = fault == Fault::Handle   ? board.allocationFailed()
                         : fault == Fault::Kernel ? board.kernelSitesReached() == nth
                                                  : board.transferCount() >= nth;
    // A load that had fewer sites than counted fails none in the unload instead. Only the countdown that was set is
    // stopped: a kernel without fault injection has none for allocations.
    if (fault == Fault::Handle) {
        board.failAllocation(0);
    } else if (fault == Fault::Transfer) {
        board.failTransfer(0);
    }

    removeTheKernelsStrayInputNodes(board);
    for (const std::string &problem : board.finish()) {
        ADD_FAILURE() << "site " << nth << ": " << problem;
    }
    if (testing::Test::HasFailure()) {
        std::cout << "The kernel's log with site " << nth << " failing:\n" << board.wholeLog() << std::flush;
    }
    return reached;
}

TEST_P(FailedStart, LeavesTheDriverLoadedAndItsUnloadClean)
{
    const auto [fault, shard] = GetParam();
    if (fault == Fault::Handle && !Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    // 4.9 has fault injection, but not fail-nth, which picks the call of one thread that fails.
    if (fault == Fault::Kernel && !Board::canFailInKernel())
        GTEST_SKIP() << "needs fault injection and /proc/thread-self/fail-nth";
    const Sites &sites = sitesOfALoad();
    const u64 count = fault == Fault::Handle ? sites.handles : fault == Fault::Kernel ? sites.kernel : sites.transfers;

    const Time start = now();
    const std::vector<u64> numbers = numbersOfShard(count, shard);
    size_t reached = 0;
    // After one failure the kernel may be unfit for the next.
    for (auto nth = numbers.begin(); nth != numbers.end() && !HasFailure(); ++nth) {
        reached += loadFailing(fault, *nth) ? 1 : 0;
    }
    std::cout << numbers.size() << " of " << count << " sites tried, " << reached << " reached, in "
              << (now() - start) / 1s << " s of the board's time\n";
}

std::string nameOf(const testing::TestParamInfo<FailedStart::ParamType> &info)
{
    constexpr std::array kNames{"Handle", "Kernel", "Transfer"};
    return std::string(kNames.at(static_cast<size_t>(std::get<0>(info.param)))) +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sweep, FailedStart,
                         testing::Combine(testing::Values(Fault::Handle, Fault::Kernel, Fault::Transfer),
                                          testing::Range(0, kShards)),
                         nameOf);

}  // namespace
