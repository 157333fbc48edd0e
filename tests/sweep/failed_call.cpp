#include "tests/sweep/failed_call.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <numeric>
#include <random>
#include <regex>
#include <sstream>

#include "tests/rig/linux_names.h"
#include "tests/rig/tolerated_steps.h"
#include "tests/sweep/hostile.h"

namespace sweep {

using rig::isGonePastAtStop;
using rig::isLoggedAndGonePast;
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
    case TracedCall::Release:
        return Fault::Release;
    default:
        return Fault::Kernel;
    }
}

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

Places placesOf(const std::vector<TracedCall> &calls, const Sites &sites)
{
    std::array<u64, 5> traced{};
    Places places;
    std::array<std::map<std::string, size_t>, 5> indexes;
    for (const Fault fault : {Fault::Handle, Fault::Transfer, Fault::Soc, Fault::Release}) {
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
        traced[4] != sites.releases) {
        ADD_FAILURE() << "the clean run traced " << traced[0] << " allocations and handles, " << traced[2]
                      << " transfers, " << traced[3] << " SoC operations and " << traced[4] << " releases, but counted "
                      << sites.handles << ", " << sites.transfers << ", " << sites.operations << " and "
                      << sites.releases;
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

std::optional<std::string> judge(const TracedCall &failed, const std::vector<TracedCall> &notices,
                                 const std::set<std::string> &before, bool startFailed)
{
    const std::string theClass = classOf(failed.callers);
    const std::string site = siteOf(failed.callers);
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
        if (own.empty() ? isSilentByDesign(site, failed.text) || isSilentAtStop(site, failed.text, stopFailed)
                        : isLoggedAndGonePast(site, own) || isGonePastAtStop(site, own)) {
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
