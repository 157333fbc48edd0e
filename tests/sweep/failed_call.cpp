#include "tests/sweep/failed_call.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <utility>

#include "tests/rig/linux_names.h"
#include "tests/rig/tolerated_steps.h"

namespace sweep {

using rig::isLoggedAndGonePast;
using rig::isSilentByDesign;

namespace {

// Lines of the fault-code report, which are the same whatever failed, and so the trace of no failure.
constexpr std::array<std::string_view, 2> kReportFunctions{"ZEL_tibWrite", "ZEL_tibRemove"};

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
    for (const Fault fault : {Fault::Handle, Fault::Transfer, Fault::Soc, Fault::Claim}) {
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
        traced[4] != sites.claims) {
        ADD_FAILURE() << "the clean load traced " << traced[0] << " allocations and handles, " << traced[2]
                      << " transfers, " << traced[3] << " SoC operations and " << traced[4] << " claims, but counted "
                      << sites.handles << ", " << sites.transfers << ", " << sites.operations << " and "
                      << sites.claims;
        return {};
    }
    return places;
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

}  // namespace sweep
