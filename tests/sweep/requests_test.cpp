// Each request of the catalogue on the default board, made clean, then again with each place of its transfers, SoC
// operations and allocations failing: the request fails with its class's own line, or goes past the failure as a row
// of the requests gone past allows, and the device serves the next clean call as before. A run fails each place of a
// request once (its first call); ZEL_SWEEP=all fails every call.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <set>

#include "tests/rig/rig.h"
#include "tests/sweep/callers.h"
#include "tests/sweep/commands.h"
#include "tests/sweep/failed_call.h"
#include "tests/sweep/hostile.h"
#include "tests/sweep/requests.h"

using namespace rig;
using namespace sweep;

namespace {

constexpr int kShards = 8;
// Calls of the board's threads may come between those of a request, so that a number fails another call than the
// one it was counted for: the numbers around it are tried as well.
constexpr size_t kAttempts = 6;

// A call of the request's own, as the clean call made it: its place, and its number among the calls of its kind
// that the whole board made during the request.
struct OwnCall {
    std::string place;
    Fault fault;
    u64 nth;
};

struct Made {
    int result;
    std::vector<OwnCall> own;
    std::set<std::string> notices;  // the class's errors and warnings during the call
    std::set<std::string> classes;  // of every call that the board made meanwhile
};

// The class whose request made a call: the outermost function of the driver on its stack, past the entry's, lib/'s
// and the proc files' shared handlers of a line written or a text read.
std::string requestClassOf(std::span<const std::string> callers)
{
    while (callers.size() > 1 && (callers.back() == "handleProcWrite" || callers.back() == "show")) {
        callers = callers.first(callers.size() - 1);
    }
    return classOf(callers);
}

bool isOwn(const std::vector<std::string> &callers, const Entry &request)
{
    return requestClassOf(callers) == request.handler;
}

void prepareAndFill(const Entry &request, const Device &device, Memory &memory)
{
    if (request.prepare) {
        request.prepare(device);
    }
    request.input(memory);
}

// The request, clean, with the calls that it made traced.
Made makeTraced(Board &board, const Entry &request, const Device &device)
{
    Memory memory;
    prepareAndFill(request, device, memory);
    board.clearLog();
    board.traceCalls();
    board.traceNotices();
    const int result = request.make(device, memory);
    board.traceNotices(false);
    board.traceCalls(false);
    Made made{result, {}, {}, {}};
    std::array<u64, kFaultNames.size()> counts{};
    for (const TracedCall &call : board.tracedCalls()) {
        if (call.kind == TracedCall::Notice && isOwn(call.callers, request)) {
            made.notices.insert(call.text);
        }
        if (call.kind == TracedCall::Notice || call.kind == TracedCall::Kernel) {
            continue;
        }
        const Fault fault = faultOf(call.kind);
        const u64 nth = ++counts.at(static_cast<size_t>(fault));
        made.classes.insert(requestClassOf(call.callers));
        if (isOwn(call.callers, request)) {
            made.own.push_back({placeOf(call), fault, nth});
        }
    }
    return made;
}

std::set<std::string> placesOf(const Made &made)
{
    std::set<std::string> places;
    for (const OwnCall &call : made.own) {
        places.insert(call.place);
    }
    return places;
}

// The numbers to try for a call: its own first, then its neighbours.
std::vector<u64> numbersAround(u64 nth)
{
    std::vector<u64> numbers{nth};
    for (u64 step = 1; numbers.size() < kAttempts; ++step) {
        numbers.push_back(nth + step);
        if (nth > step && numbers.size() < kAttempts) {
            numbers.push_back(nth - step);
        }
    }
    return numbers;
}

const GonePast *rowFor(const Entry &request, const std::string &site, const std::vector<std::string> &lines)
{
    for (const GonePast &row : requestsGonePast()) {
        if (row.request != request.name || row.function != site) {
            continue;
        }
        const bool logged = row.line.empty() || std::ranges::any_of(lines, [&row](const std::string &line) {
                                return line.find(row.line) != std::string::npos;
                            });
        if (logged) {
            return &row;
        }
    }
    return nullptr;
}

// What the request did about the failure of its own call: nothing when it is right.
std::optional<std::string> judgeRequest(const Entry &request, const TracedCall &failed, int result,
                                        const std::vector<TracedCall> &notices, const std::set<std::string> &before)
{
    std::vector<std::string> own;
    for (const TracedCall &notice : notices) {
        if (notice.kind == TracedCall::Notice && !before.contains(notice.text) && !noticesOf(notice.text).empty() &&
            isOwn(notice.callers, request)) {
            own.push_back(notice.text);
        }
    }
    std::string lines;
    for (const std::string &line : own) {
        lines += "\n    its own: " + line;
    }
    const std::string site = siteOf(failed.callers);
    const bool failedToo = request.answersByLine || result < 0;
    if (failedToo && !own.empty()) {
        return std::nullopt;
    }
    if (rowFor(request, site, own) != nullptr) {
        return std::nullopt;
    }
    if (failedToo) {
        return "in " + site + ", and the request failed without a line of its class";
    }
    return "in " + site + ", and the request answered " + std::to_string(result) +
           (own.empty() ? " and logged nothing" : ", which no row of the requests gone past allows") + lines;
}

struct Tally {
    size_t places = 0;
    size_t failed = 0;  // calls that failed where they were wanted
    std::vector<std::string> missed;
};

// The request with its own call failing, at the call's number or around it; then once more clean.
void sweepRequest(Board &board, const Entry &request, Tally &tally)
{
    const Device device(request.device);
    const Made clean = makeTraced(board, request, device);
    if (clean.result < 0) {
        ADD_FAILURE() << request.name << ": the clean call answered " << clean.result;
        return;
    }
    if (clean.own.empty()) {
        std::string classes;
        for (const std::string &theClass : clean.classes) {
            classes += " " + theClass;
        }
        ADD_FAILURE() << request.name << ": the clean call reached no hardware from " << request.handler
                      << "; the calls meanwhile came from:" << classes;
        return;
    }
    // A first call may make what later ones keep, such as a bus device: the next call after a failure is held to a
    // second clean one.
    const Made steady = makeTraced(board, request, device);
    std::set<std::string> seen;
    for (const OwnCall &call : clean.own) {
        if (!seen.insert(call.place).second && !takesAll()) {
            continue;
        }
        ++tally.places;
        bool hit = false;
        for (const u64 nth : numbersAround(call.nth)) {
            Memory memory;
            prepareAndFill(request, device, memory);
            board.clearLog();
            board.traceNotices();
            failNth(board, call.fault, nth);
            const int result = request.make(device, memory);
            failNth(board, call.fault, 0);
            board.traceNotices(false);
            const std::optional<TracedCall> failed = board.failedCall();
            if (!failed || placeOf(*failed) != call.place || !isOwn(failed->callers, request)) {
                continue;
            }
            hit = true;
            ++tally.failed;
            const std::string what = std::string(request.name) + ", " + call.place + " failing: ";
            if (const auto problem = judgeRequest(request, *failed, result, board.tracedCalls(), clean.notices)) {
                ADD_FAILURE() << what << *problem;
            }
            const Made next = makeTraced(board, request, device);
            EXPECT_EQ(next.result, steady.result) << what << "the next clean call";
            EXPECT_EQ(placesOf(next), placesOf(steady)) << what << "the next clean call made other calls";
            for (const std::string &line : next.notices) {
                EXPECT_TRUE(steady.notices.contains(line)) << what << "the next clean call logged " << line;
            }
            break;
        }
        if (!hit) {
            tally.missed.push_back(std::string(request.name) + ": " + call.place);
        }
    }
    if (request.after) {
        request.after(device);
    }
}

class Requests : public BoardTest, public testing::WithParamInterface<int> {};

TEST_P(Requests, FailWithTheirClassesLineAndServeTheNextCall)
{
    if (!Board::canFailAllocations()) {
        GTEST_SKIP() << "needs fault injection";
    }
    fitDefaultBoard(board);
    writeFile("/mnt/mtd/fpgaDebug", "");  // a loader that a failure upsets may not restart the board
    board.load();
    const Time start = now();
    Tally tally;
    size_t requests = 0;
    const std::span<const Entry> all = catalogue();
    for (size_t index = GetParam(); index < all.size(); index += kShards) {
        SCOPED_TRACE(all[index].name);
        sweepRequest(board, all[index], tally);
        ++requests;
    }
    std::cout << requests << " requests, " << tally.places << (takesAll() ? " calls" : " places") << ", "
              << tally.failed << " failed where wanted, in " << (now() - start) / 1s << " s of the board's time\n";
    for (const std::string &place : tally.missed) {
        std::cout << "No call failed the place " << place << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, Requests, testing::Range(0, kShards));

// Whether a function serves a device of the driver: the catalogue names it so, or it is a device's ioctl.
bool servesADevice(const std::string &function)
{
    std::string lower = function;
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("ioctl") != std::string::npos ||
           std::ranges::any_of(catalogue(), [&](const Entry &entry) { return function == entry.handler; });
}

class RequestsWithoutHardware : public BoardTest, public testing::WithParamInterface<int> {};

// A command that answers from memory, without what serves it on other boards or by pins alone reaches no call that
// can fail, with a zeroed record, on any device of its header.
TEST_P(RequestsWithoutHardware, AnswerFromMemory)
{
    if (!Board::canFailAllocations()) {
        GTEST_SKIP() << "needs fault injection";
    }
    const std::set<std::string> before = Callers::devicesNow();
    fitDefaultBoard(board);
    board.load();
    const std::set<std::string> devices = Callers::devicesNow();
    size_t made = 0;
    for (const CommandWithout &command : commandsWithout()) {
        const auto header =
            std::ranges::find_if(kHeaderCommands, [&](const HeaderCommand &each) { return command.name == each.name; });
        const bool answered =
            command.why == Without::Memory || command.why == Without::Elsewhere || command.why == Without::Pins;
        if (!answered || header == std::end(kHeaderCommands) || header->isFamily) {
            continue;
        }
        for (const std::string &name : devices) {
            if (before.contains(name) || !namesDevice(header->devices, name)) {
                continue;
            }
            const Device device(name);
            Memory memory;
            std::fill_n(memory.data(), kData, 0);
            board.clearLog();
            board.traceCalls();
            static_cast<void>(device.ioctl(header->number, memory.data()));
            board.traceCalls(false);
            ++made;
            for (const TracedCall &call : board.tracedCalls()) {
                // A command that drives a pin may claim it for the while; the request sweep fails claims only of the
                // commands that it calls.
                const bool pinsClaim = command.why == Without::Pins && call.kind == TracedCall::Claim;
                if (call.kind != TracedCall::Notice && !pinsClaim && servesADevice(requestClassOf(call.callers))) {
                    ADD_FAILURE() << command.name << " on " << name << " made a call: " << placeOf(call);
                }
            }
        }
    }
    EXPECT_GT(made, 0U);
    std::cout << made << " commands answered without hardware on their devices\n";
}

INSTANTIATE_TEST_SUITE_P(Sweep, RequestsWithoutHardware, testing::Values(0));

class RequestCatalogue : public testing::TestWithParam<int> {};

// Every command of the public headers is a call of the catalogue, or has the reason why none is.
TEST_P(RequestCatalogue, NamesEveryCommandOfTheHeaders)
{
    std::set<std::string_view> named;
    for (const Entry &request : catalogue()) {
        named.insert(request.name);
    }
    for (const CommandWithout &command : commandsWithout()) {
        EXPECT_FALSE(named.contains(command.name)) << command.name << " is called, and has a reason why not too";
        named.insert(command.name);
    }
    std::map<Without, size_t> without;
    for (const CommandWithout &command : commandsWithout()) {
        ++without[command.why];
    }
    size_t called = 0;
    for (const HeaderCommand &command : kHeaderCommands) {
        EXPECT_TRUE(named.contains(command.name))
            << command.name << " of " << command.header << " has neither a call in the catalogue nor a reason";
        called += std::ranges::any_of(
            catalogue(), [&](const Entry &request) { return std::string_view(request.name) == command.name; });
    }
    std::cout << std::size(kHeaderCommands) << " commands in the headers: " << called << " called, "
              << without[Without::Memory] << " answered from memory, " << without[Without::Elsewhere]
              << " served on other boards, " << without[Without::Pins] << " driving pins alone, "
              << without[Without::LeftOut] << " left out, " << without[Without::NotYet] << " without a call yet; "
              << catalogue().size() << " calls in all\n";
}

INSTANTIATE_TEST_SUITE_P(Sweep, RequestCatalogue, testing::Values(0));

}  // namespace
