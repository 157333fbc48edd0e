// Failing each allocation and handle of the platform that a call makes, one in each run of the call; and the table of
// a class's start that is built on it.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/rig/module_file.h"
#include "tests/rig/rig.h"
#include "tests/rig/tolerated_steps.h"

namespace rig {

// A run of the call in which its nth allocation or handle failed (1 is its first), and what the call gave.
struct FailedRun {
    u32 nth;
    int result;
};

// Runs `call` with its `from`th allocation or handle failing, then with the next, and so on, and hands each run to
// which that failure came to `each`. That tidies up after the run and tells whether to go on. The first run that made
// fewer allocations than the one that was to fail is the last, and its result is returned; nothing is when `each`
// stopped first. Needs Board::canFailAllocations().
inline std::optional<int> failEachAllocation(Board &board, const std::function<int()> &call,
                                             const std::function<bool(const FailedRun &)> &each, u32 from = 1)
{
    for (u32 nth = from;; ++nth) {
        board.failAllocation(nth);
        const int result = call();
        const bool failed = board.allocationFailed();
        board.failAllocation(0);
        if (!failed)
            return result;
        if (!each({nth, result}))
            return std::nullopt;
    }
}

// The driver's error, warning and assertion lines in a log.
inline std::set<std::string> problemsIn(const std::string &log)
{
    std::set<std::string> problems;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find("[zel] ");
        if (start == std::string::npos)
            continue;
        const std::string_view text = std::string_view(line).substr(start + 6);
        if (text.starts_with("ERROR") || text.starts_with("WARN") || text.starts_with("ASSERT"))
            problems.insert(std::string(text));
    }
    return problems;
}

// A class's start, called again after the driver has loaded, and the lines of its steps' failures.
struct Start {
    const char *init;  // or several functions, in the order of their calls, with spaces between them
    const char *exit;
    const char *device;              // or null
    const char *proc;                // or null
    std::vector<std::string> fatal;  // each fails the start
    // The start still succeeds, and its device is there: each is a line that kLoggedSteps gives for a step on the
    // failed call's stack, and each is seen.
    std::vector<std::string> tolerated;
    // What else must hold after each start, whether it succeeded or not.
    std::function<void(bool started)> check = {};
    // A start that fails keeps what it made until its exit, as a class does whose parts start one by one.
    bool keepsWhatItMade = false;
    // The tolerated line of the proc file's own step, after which the file is absent.
    std::string procFailure = {};
};

// Whether the log has the line. One that begins with "ERROR " or "WARN " must be of that level, and have the rest.
inline bool loggedAs(Board &board, std::string_view line)
{
    for (const std::string_view level : {"ERROR ", "WARN "}) {
        if (!line.starts_with(level))
            continue;
        const std::string_view text = line.substr(level.size());
        return std::ranges::any_of(problemsIn(board.log()), [&](const std::string &problem) {
            return problem.starts_with(level) && problem.find(text) != std::string::npos;
        });
    }
    return board.logged(line);
}

// The functions' results, or'ed.
inline int callAll(Board &board, std::string_view functions)
{
    int result = 0;
    std::istringstream names{std::string(functions)};
    for (std::string name; names >> name;)
        result |= board.callInternal(name);
    return result;
}

// The kinds of handle of which fewer are live than after a whole start, joined by commas.
inline std::string lackingKind(const std::map<std::string, int> &whole)
{
    std::string kinds;
    for (const auto &[kind, count] : Board::resources()) {
        if (count < whole.at(kind))
            kinds += (kinds.empty() ? "" : ",") + kind;
    }
    return kinds;
}

// The functions of zel.ko on the stack of the call that failed last, innermost first.
inline std::vector<std::string> failedCallers(Board &board)
{
    const std::optional<TracedCall> failed = board.failedCall();
    return failed ? failed->callers : std::vector<std::string>{};
}

// Whether a call that the board traced before the last failure had the function on its stack.
inline bool reachedBefore(Board &board, std::string_view function)
{
    const std::string log = board.log();
    const std::string_view before = std::string_view(log).substr(0, log.size() - afterLastFailure(log).size());
    return std::ranges::any_of(tracedCalls(before, [](Address address) { return frameAt("zel", address); }),
                               [function](const TracedCall &call) {
                                   return call.kind != TracedCall::Notice &&
                                          std::ranges::find(call.callers, function) != call.callers.end();
                               });
}

// Each allocation and handle of a start fails in turn, with the driver loaded. A start that fails logs why and leaves
// nothing, and none fails for a step that it may do without. One that goes on logs a line that kLoggedSteps gives for
// a step on the failed call's stack, unless that step is silent by design (kSilentSteps); each of the start's
// tolerated lines is such a line, and is seen.
inline void sweepStart(Board &board, const Start &start)
{
    SCOPED_TRACE(start.init);
    ASSERT_EQ(callAll(board, start.exit), 0);
    const auto idle = Board::resources();

    // What a start says when nothing fails, and what it holds.
    board.clearLog();
    ASSERT_EQ(callAll(board, start.init), 0);
    const std::set<std::string> usual = problemsIn(board.log());
    const auto whole = Board::resources();
    if (start.check)
        start.check(true);
    ASSERT_EQ(callAll(board, start.exit), 0);

    const auto logged = [&](const std::vector<std::string> &lines) {
        const auto found = std::ranges::find_if(lines, [&](const std::string &line) { return loggedAs(board, line); });
        return found == lines.end() ? std::string() : *found;
    };
    // So does a chip's start that went before the class's.
    const bool keeps = start.keepsWhatItMade || std::string_view(start.init).find(' ') != std::string_view::npos;
    std::set<std::string> seen;
    // Traced, so that a row for one chip can tell which chip's start ran.
    board.traceCalls();
    const auto ended = failEachAllocation(
        board,
        [&] {
            board.clearLog();
            return callAll(board, start.init);
        },
        [&](const FailedRun &run) {
            const std::string fatal = logged(start.fatal), tolerated = logged(start.tolerated);
            seen.insert({fatal, tolerated});
            std::set<std::string> news;
            std::ranges::set_difference(problemsIn(board.log()), usual, std::inserter(news, news.end()));
            SCOPED_TRACE("allocation " + std::to_string(run.nth) + ": " + fatal + tolerated);
            if (run.result != 0) {
                EXPECT_EQ(run.result, -1);
                EXPECT_EQ(tolerated, "");
                EXPECT_FALSE(news.empty()) << "the start failed without a word";
                EXPECT_FALSE(start.device && Device::exists(start.device));
                EXPECT_FALSE(start.proc && fileExists(start.proc));
            } else {
                EXPECT_EQ(fatal, "");
                EXPECT_TRUE(!start.device || Device::exists(start.device));
                // Its proc file is absent after its own failure, and there unless all that the start lacks is proc
                // handles: a step of another kind took it along.
                const std::string lacking = lackingKind(whole);
                std::istringstream kinds(lacking);
                bool otherKind = lacking.empty();
                for (std::string kind; std::getline(kinds, kind, ',');)
                    otherKind = otherKind || !kind.starts_with("proc_");
                if (start.proc && !tolerated.empty() && tolerated == start.procFailure) {
                    EXPECT_FALSE(fileExists(start.proc));
                } else if (start.proc && otherKind) {
                    EXPECT_TRUE(fileExists(start.proc))
                        << "the proc file went with a step of another kind: " << lacking;
                }
                // It went past the step that failed: by design without a word, or with a line that the table of
                // steps logged and gone past gives for a step on the failed call's stack.
                const std::string site = board.failedSite().value_or("no function of zel.ko");
                const std::vector<std::string> callers = failedCallers(board);
                const auto reached = [&board, &start](std::string_view function) {
                    std::istringstream names{std::string(start.init)};
                    for (std::string name; names >> name;) {
                        if (name == function)
                            return true;
                    }
                    return reachedBefore(board, function);
                };
                if (!tolerated.empty()) {
                    EXPECT_TRUE(loggedAndGonePast(callers, std::array{std::string_view(tolerated)}, reached))
                        << "the start logged \"" << tolerated << "\" for a failure in " << site
                        << ", which no row of kLoggedSteps gives";
                }
                if (news.empty()) {
                    EXPECT_TRUE(isSilentByDesign(start.init, lacking) || isSilentByDesign(site))
                        << "the start did without a " << (lacking.empty() ? "passing allocation" : lacking) << " in "
                        << site << " and said nothing";
                } else {
                    EXPECT_TRUE(loggedAndGonePast(callers, news, reached))
                        << "the start went on after a failure in " << site << " with lines that no row of "
                        << "kLoggedSteps gives for it: " << *news.begin();
                }
            }
            if (start.check)
                start.check(run.result == 0);
            if (!keeps) {
                EXPECT_TRUE(run.result == 0 || Board::resources() == idle) << "a failed start left handles";
            }
            EXPECT_EQ(callAll(board, start.exit), 0);
            EXPECT_EQ(Board::resources(), idle);
            return run.nth < 100;
        });
    board.traceCalls(false);
    EXPECT_EQ(ended, 0) << "the start still made allocations after the last one failed";
    EXPECT_TRUE(!ended || !start.device || Device::exists(start.device));
    for (const auto *lines : {&start.fatal, &start.tolerated}) {
        for (const std::string &line : *lines)
            EXPECT_TRUE(seen.contains(line)) << line;
    }
}

// For the tables that call sweep() once for each start of a loaded board.
class StepsOfAStart : public BoardTest {
protected:
    void sweep(const Start &start) { sweepStart(board, start); }
};

}  // namespace rig
