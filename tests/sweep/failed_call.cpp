#include "tests/sweep/failed_call.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <numeric>
#include <random>
#include <regex>
#include <sstream>
#include <utility>

#include "tests/rig/linux_names.h"
#include "tests/rig/tolerated_steps.h"
#include "tests/sweep/hostile.h"

namespace sweep {

using rig::isGonePastAtStop;
using rig::isSilentAtStop;
using rig::isSilentByDesign;

namespace {

constexpr size_t kSample = 24;   // of each kind, when not all are taken and the sites have no place
constexpr size_t kAttempts = 4;  // runs that may fail some other place before a wanted one is given up
constexpr u32 kSeed = 16;

// Lines of the fault-code report, which are the same whatever failed, and so the trace of no failure.
constexpr std::array<std::string_view, 2> kReportFunctions{"ZEL_tibWrite", "ZEL_tibRemove"};

// The driver's errors and warnings among the notices, new against those before, of the class and of the others.
struct Lines {
    std::vector<std::string> own;
    std::vector<std::string> others;

    [[nodiscard]] std::string text() const
    {
        std::string text;
        for (const std::string &line : own) {
            text += "\n    its own: " + line;
        }
        for (const std::string &line : others) {
            text += "\n    not its own: " + line;
        }
        return text;
    }
};

Lines linesOf(const std::string &theClass, const std::vector<TracedCall> &notices, const std::set<std::string> &before)
{
    Lines lines;
    for (const TracedCall &notice : notices) {
        if (before.contains(notice.text) || noticesOf(notice.text).empty()) {
            continue;
        }
        const bool isReport = std::ranges::find(kReportFunctions, siteOf(notice.callers)) != kReportFunctions.end();
        (classOf(notice.callers) == theClass && !isReport ? lines.own : lines.others).push_back(notice.text);
    }
    return lines;
}

bool isError(const std::string &line) { return !line.starts_with("[zel] WARN"); }

}  // namespace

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

std::string classOf(std::span<const std::string> callers)
{
    while (callers.size() > 1 &&
           (std::ranges::find(kEntries, callers.back()) != kEntries.end() || rig::isLibHelper(callers.back()))) {
        callers = callers.first(callers.size() - 1);
    }
    return callers.empty() ? "no function of zel.ko" : callers.back();
}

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
    case TracedCall::Claim:
        return Fault::Claim;
    case TracedCall::Release:
        return Fault::Release;
    default:
        return Fault::Kernel;
    }
}

std::string placeOf(const TracedCall &call)
{
    std::ostringstream place;
    place << kFaultNames.at(static_cast<size_t>(faultOf(call.kind)));
    const char *separator = ": ";
    for (size_t frame = 0; frame < call.callers.size(); ++frame) {
        if (!rig::isLibHelper(call.callers[frame])) {
            place << std::exchange(separator, " < ") << call.callers[frame];
            if (frame < call.offsets.size()) {
                place << "+0x" << std::hex << call.offsets[frame] << std::dec;
            }
        }
    }
    return place.str();
}

Places placesOf(const std::vector<TracedCall> &calls, const Sites &sites)
{
    std::array<u64, kFaultNames.size()> traced{};
    Places places;
    std::array<std::map<std::string, size_t>, kFaultNames.size()> indexes;
    for (const Fault fault : {Fault::Handle, Fault::Transfer, Fault::Soc, Fault::Claim, Fault::Release}) {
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
    if (traced[0] != sites.handles || traced[2] != sites.transfers || traced[3] != sites.operations ||
        traced[4] != sites.claims || traced[5] != sites.releases) {
        ADD_FAILURE() << "the clean run traced " << traced[0] << " allocations and handles, " << traced[2]
                      << " transfers, " << traced[3] << " SoC operations, " << traced[4] << " claims and " << traced[5]
                      << " releases, but counted " << sites.handles << ", " << sites.transfers << ", "
                      << sites.operations << ", " << sites.claims << " and " << sites.releases;
        return {};
    }
    return places;
}

std::vector<Wanted> wantedOfShard(u64 count, const std::optional<std::vector<Place>> &places, int shard, int shards)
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
    for (size_t index = shard; index < all.size(); index += shards) {
        mine.push_back(all[index]);
    }
    return mine;
}

void failNth(Board &board, Fault fault, u64 nth)
{
    switch (fault) {
    case Fault::Handle:
        board.failAllocation(static_cast<u32>(nth));
        break;
    case Fault::Kernel:
        board.failInKernel(static_cast<u32>(nth));
        break;
    case Fault::Transfer:
        board.failTransfer(nth);
        break;
    case Fault::Soc:
        board.failSocOperation(static_cast<u32>(nth));
        break;
    case Fault::Claim:
        board.failClaim(static_cast<u32>(nth));
        break;
    case Fault::Release:
        board.failRelease(static_cast<u32>(nth));
        break;
    }
}

Tries tryWanted(const std::vector<Wanted> &wanted, const std::function<Outcome(u64)> &runFailing)
{
    Tries tries;
    // After one failure the kernel may be unfit for the next; a failure that the class mishandled leaves it as it was.
    for (auto one = wanted.begin(); one != wanted.end() && !testing::Test::HasFailure(); ++one) {
        bool hit = false;
        for (auto nth = one->numbers.begin(); nth != one->numbers.end() && !hit && !testing::Test::HasFailure();
             ++nth) {
            const Outcome outcome = runFailing(*nth);
            ++tries.runs;
            tries.reached += outcome.reached ? 1 : 0;
            hit = one->place.empty() || outcome.place == one->place;
            if (outcome.problem) {
                const std::string what = "site " + std::to_string(*nth) + " failed " +
                                         (outcome.place.empty() ? "somewhere" : outcome.place) + ": " +
                                         *outcome.problem;
                (outcome.shown ? tries.shown : tries.problems).push_back(what);
            }
        }
        if (!hit) {
            tries.missed.push_back(one->place);
        }
    }
    return tries;
}

void reportTries(const Tries &tries, size_t wanted, bool byPlace, u64 count, std::string_view runs, rig::Time start)
{
    std::cout << wanted << (byPlace ? " places" : " sites") << " of " << count << " sites wanted, in " << tries.runs
              << " " << runs << ", " << tries.reached << " reached, in "
              << (rig::now() - start) / std::chrono::seconds(1) << " s of the board's time\n";
    for (const std::string &place : tries.missed) {
        std::cout << "No " << runs.substr(0, runs.size() - 1) << " failed the place " << place << "\n";
    }
    for (const std::string &what : tries.problems) {
        ADD_FAILURE() << what;
    }
}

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

bool isInAWrapper(const std::string &site)
{
    return std::ranges::find(rig::generated::kLinuxWrappers, site) != std::end(rig::generated::kLinuxWrappers) &&
           std::ranges::find(kEntries, site) == kEntries.end();
}

namespace {

// The functions of a stack, innermost first, as a line.
std::string stackOf(const TracedCall &call)
{
    std::string text;
    for (const std::string &caller : call.callers) {
        text += (text.empty() ? "" : " < ") + caller;
    }
    return text.empty() ? "no function of zel.ko" : text;
}

// The places that the class reached in these calls, of every kind.
std::set<std::string> placesOfClass(std::span<const TracedCall> calls, const std::string &theClass)
{
    std::set<std::string> places;
    for (const TracedCall &call : calls) {
        if (call.kind != TracedCall::Notice && classOf(call.callers) == theClass) {
            places.insert(placeOf(call));
        }
    }
    return places;
}

// Where the failing run's last call of the class up to the failure comes in the clean run: the call of the same place
// whose number among the calls of its kind is nearest. Past it come the class's later calls; all of them where the
// class had made no call before it failed.
size_t laterCallsOf(const Course &course, const std::string &theClass)
{
    const auto last = std::ranges::find_if(
        course.untilFailure.rbegin(), course.untilFailure.rend(), [&theClass](const TracedCall &call) {
            return call.kind != TracedCall::Notice && classOf(call.callers) == theClass;
        });
    if (last == course.untilFailure.rend()) {
        return 0;
    }
    const Fault fault = faultOf(last->kind);
    const auto number = std::ranges::count_if(last, course.untilFailure.rend(), [fault](const TracedCall &call) {
        return call.kind != TracedCall::Notice && faultOf(call.kind) == fault;
    });
    const std::string place = placeOf(*last);
    std::optional<size_t> nearest;
    u64 distance = 0;
    for (size_t index = 0, counted = 0; index < course.clean.size(); ++index) {
        const TracedCall &call = course.clean[index];
        if (call.kind == TracedCall::Notice || faultOf(call.kind) != fault) {
            continue;
        }
        ++counted;
        const u64 apart = counted > static_cast<size_t>(number) ? counted - number : number - counted;
        if (placeOf(call) == place && (!nearest || apart < distance)) {
            nearest = index;
            distance = apart;
        }
    }
    return nearest ? *nearest + 1 : course.clean.size();
}

// Whether the class's start did next what the row of the step that it went past says: none of its later places after
// one that ends the start, all that do not depend on the failed step after one that goes on. A later place depends on
// it where its stack holds a function that the failure returned through before it reached the class's start, or one
// that the row skips, or where it is one of the class's next calls that the row counts as needing it. Only a start on
// the loading thread is judged so, since a thread of the class reaches its places in its own time.
std::optional<std::string> courseProblem(const rig::LoggedStep &step, const TracedCall &failed,
                                         const std::string &theClass, const Course &course)
{
    const bool onTheLoadingThread = std::ranges::any_of(failed.callers, [](const std::string &caller) {
        return std::ranges::find(kEntries, caller) != kEntries.end();
    });
    if (course.clean.empty() || !onTheLoadingThread) {
        return std::nullopt;
    }
    // The functions that the failure returned through on its way to the class's start, and those the row names.
    std::set<std::string_view> needTheStep;
    for (const std::string &caller : failed.callers) {
        if (caller == theClass) {
            break;
        }
        if (!rig::isLibHelper(caller)) {
            needTheStep.insert(caller);
        }
    }
    for (size_t from = 0; from < step.skips.size();) {
        const size_t to = std::min(step.skips.find(' ', from), step.skips.size());
        needTheStep.insert(step.skips.substr(from, to - from));
        from = to + 1;
    }
    const size_t later = laterCallsOf(course, theClass);
    const std::set<std::string> reached = placesOfClass(course.sinceFailure, theClass);
    std::set<std::string> wrong;
    size_t needingTheStep = step.next;
    // A claim that failed made no handle for what it claims: the class's next handle is that one.
    bool claimsHandle = failed.kind == TracedCall::Claim;
    for (const TracedCall &call : std::span(course.clean).subspan(later)) {
        if (call.kind == TracedCall::Notice || classOf(call.callers) != theClass) {
            continue;
        }
        if (claimsHandle && call.kind == TracedCall::Allocation) {
            claimsHandle = false;
            continue;
        }
        if (needingTheStep > 0) {
            --needingTheStep;
            continue;
        }
        const std::string place = placeOf(call);
        const bool isReached = reached.contains(place);
        const bool needsTheStep = needTheStep.contains(kFaultNames.at(static_cast<size_t>(faultOf(call.kind)))) ||
                                  std::ranges::any_of(call.callers, [&needTheStep](const std::string &caller) {
                                      return needTheStep.contains(caller);
                                  });
        if (step.then == rig::Ends ? isReached : !isReached && !needsTheStep) {
            wrong.insert(place);
        }
    }
    if (wrong.empty()) {
        return std::nullopt;
    }
    std::string text = step.then == rig::Ends
                           ? "but its row ends the start there, and the start reached later places of its class:"
                           : "but its row goes on, and the start did not reach later places of its class that do not "
                             "need the failed step:";
    for (const std::string &place : wrong) {
        text += "\n    " + place;
    }
    return text;
}

}  // namespace

std::optional<std::string> judge(const TracedCall &failed, const std::vector<TracedCall> &notices,
                                 const std::set<std::string> &before, bool startFailed,
                                 std::span<const rig::LoggedStep> steps, const Course &course)
{
    const std::string theClass = classOf(failed.callers);
    const std::string site = siteOf(failed.callers);
    std::vector<const TracedCall *> own;
    std::vector<std::string> others;
    bool anotherFailed = false;  // another class than the entry logged an error
    for (const TracedCall &notice : notices) {
        if (before.contains(notice.text) || noticesOf(notice.text).empty()) {
            continue;
        }
        const std::string noticesClass = classOf(notice.callers);
        const bool isReport = std::ranges::find(kReportFunctions, siteOf(notice.callers)) != kReportFunctions.end();
        if (noticesClass == theClass && !isReport) {
            own.push_back(&notice);
        } else {
            others.push_back(notice.text);
        }
        anotherFailed = anotherFailed || (noticesClass != theClass && !isReport &&
                                          std::ranges::find(kEntries, noticesClass) == kEntries.end() &&
                                          !notice.text.starts_with("[zel] WARN"));
    }
    const auto lines = [&own, &others, &failed] {
        std::string text = "\n    its stack: " + stackOf(failed);
        for (const TracedCall *line : own) {
            text += "\n    its own: " + line->text;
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

    // The lines of the helper that made the failed call, such as a register write that logs each of its failures,
    // count for a step further out only where the class logged nothing else: else the step's own lines must.
    std::vector<std::string_view> all;
    std::vector<std::string_view> notTheHelpers;
    for (const TracedCall *notice : own) {
        all.emplace_back(notice->text);
        if (siteOf(notice->callers) != site) {
            notTheHelpers.emplace_back(notice->text);
        }
    }
    const auto reachedBefore = [&course, &theClass](std::string_view function) {
        return std::ranges::any_of(course.untilFailure, [&](const TracedCall &call) {
            return call.kind != TracedCall::Notice && classOf(call.callers) == theClass &&
                   std::ranges::find(call.callers, function) != call.callers.end();
        });
    };
    const rig::LoggedStep *step = nullptr;
    for (const rig::LoggedStep &row : steps) {
        const bool helpersCount =
            notTheHelpers.empty() || row.step.substr(0, row.step.find(" < ")) == std::string_view(site);
        if (rig::loggedAndGonePast(failed.callers, helpersCount ? all : notTheHelpers, reachedBefore,
                                   std::span(&row, 1))) {
            step = &row;
            break;
        }
    }

    // A class that goes past the step may leave others without what it would have made, and their starts fail: then
    // one of them says why. A load that failed with no other class's error is this class's start failing.
    if (step) {
        // Or the start failed of a later step of its own, which says so in an error after the step's line.
        const auto stepsLine = std::ranges::find_if(
            own, [step](const TracedCall *notice) { return notice->text.find(step->line) != std::string::npos; });
        const bool laterFailed =
            stepsLine != own.end() && std::any_of(std::next(stepsLine), own.end(), [](const TracedCall *notice) {
                return !notice->text.starts_with("[zel] WARN");
            });
        if (startFailed && !anotherFailed) {
            if (laterFailed) {
                return std::nullopt;
            }
            return where +
                   "and its class logged a step that it goes past, but the load failed and no other class logged "
                   "an error" +
                   lines();
        }
        if (const std::optional<std::string> problem = courseProblem(*step, failed, theClass, course)) {
            return where + "and its class logged a step that it goes past, " + *problem + lines();
        }
        return std::nullopt;
    }
    if (startFailed) {
        if (std::ranges::any_of(own, [](const TracedCall *line) { return !line->text.starts_with("[zel] WARN"); })) {
            return std::nullopt;
        }
        return where + "and its start failed with no error of its own" + lines();
    }
    return where + "and its class logged it and went on, which no row of the steps gone past allows" + lines();
}

std::optional<std::string> judgeStop(const TracedCall &failed, const std::vector<TracedCall> &notices,
                                     const std::set<std::string> &before, bool stopFailed)
{
    const std::string theClass = classOf(failed.callers);
    const std::string site = siteOf(failed.callers);
    const Lines lines = linesOf(theClass, notices, before);
    const std::vector<std::string> &own = lines.own;
    const std::string where = "in " + site + ", of the class " + theClass + ", " +
                              (failed.text.empty() ? "" : "releasing a handle of the kind " + failed.text + ", ");
    // The unload's own thread runs the exit; any other is a thread that the unload had not stopped yet.
    const bool inTheStop = std::ranges::any_of(failed.callers, [](const std::string &caller) {
        return caller == "ZEL_drvDeinit" || caller == "zel_exit" || caller == "cleanup_module";
    });
    if (!inTheStop) {
        if (own.empty()
                ? isSilentByDesign(site, failed.text) || isSilentAtStop(site, failed.text, stopFailed)
                : rig::loggedAndGonePast(failed.callers, own, [](std::string_view) { return false; }) != nullptr ||
                      isGonePastAtStop(site, own)) {
            return std::nullopt;
        }
        return where + "a thread of its class, which " + (own.empty() ? "logged nothing of it" : "logged it") +
               ", and no row of the steps gone past allows that" + lines.text();
    }
    if (own.empty()) {
        if (isSilentAtStop(site, failed.text, stopFailed)) {
            return std::nullopt;
        }
        return where + "and its stop logged nothing of it; the unload " + (stopFailed ? "failed" : "went on") +
               lines.text();
    }
    if (isGonePastAtStop(site, own)) {
        // Or the stop failed of a later step of its own, which says so in an error besides the step's line.
        if (!stopFailed || std::ranges::any_of(own, [&site](const std::string &line) {
                return isError(line) && !isGonePastAtStop(site, std::array{line});
            })) {
            return std::nullopt;
        }
        return where +
               "and its stop logged a step that it goes past, but the unload failed with no other error of "
               "its own" +
               lines.text();
    }
    if (stopFailed) {
        if (std::ranges::any_of(own, isError)) {
            return std::nullopt;
        }
        return where + "and its stop failed with no error of its own" + lines.text();
    }
    return where + "and its stop logged it and gave no failure, which no row of the stop steps allows" + lines.text();
}

}  // namespace sweep
