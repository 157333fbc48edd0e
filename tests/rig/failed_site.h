// Which function of zel.ko made the call that an injected failure failed, from the stack in the kernel's log.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/rig/kernel.h"

namespace rig {

// The site of the last injected failure that the log shows, as Board::failedSite() tells it.
std::optional<std::string> failedSite(std::string_view log);

// The part of a log after the line of its last injected failure; empty if it has none.
std::string_view afterLastFailure(std::string_view log);

// A call that the kernel traced, in the order of the log: the functions of zel.ko on its stack, innermost first.
struct TracedCall {
    enum Kind { Allocation, Transfer, Operation } kind;  // of the platform, on a bus, of the SoC or an interrupt
    std::vector<std::string> callers;                    // by plainName()
};

// The traced calls of a log, with each address read by `functionAt` (empty for one outside zel.ko).
std::vector<TracedCall> tracedCalls(std::string_view log,
                                    const std::function<std::optional<std::string>(Address)> &functionAt);

// Whether a function, by plainName(), is one of lib/'s shared helpers.
bool isLibHelper(std::string_view name);

// A function's name as a stack shows it, mangled or not, without namespace zel, its anonymous namespaces and its
// parameters: "_ZN3zel12_GLOBAL__N_15Lx1004openEv" is "Lx100::open".
std::string plainName(const std::string &symbol);

}  // namespace rig
