// Which function of zel.ko made the call that an injected failure failed, from the stack in the kernel's log.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/rig/kernel.h"
#include "tests/rig/module_file.h"

namespace rig {

// The site of the last injected failure that the log shows, as Board::failedSite() tells it.
std::optional<std::string> failedSite(std::string_view log);

// The part of a log after the line of its last injected failure; empty if it has none.
std::string_view afterLastFailure(std::string_view log);

// A call that the kernel traced, in the order of the log: the functions of zel.ko on its stack, innermost first. A
// notice is an error or warning of the driver, logged with its callers while Board::traceNotices() is on.
struct TracedCall {
    // Kernel: a failure of the kernel's own. Claim: of a pin, line, channel, bus, device or timer of the platform.
    // Release: a handle given back by its owner's delete.
    enum Kind { Allocation, Transfer, Operation, Notice, Kernel, Claim, Release } kind;
    std::vector<std::string> callers;  // by plainName()
    std::string text;  // a notice's line, without its newline; for a failed allocation or release, its handle's kind,
                       // and for a failed claim, the kind of what it claims and " claim", as "pin claim"
    std::vector<Address> offsets;  // of each caller's return address from its function's start, where the log has it
};

// Reads an address of zel.ko as its function and the offset in it; empty for one outside zel.ko.
using FunctionAt = std::function<std::optional<Frame>(Address)>;

// The depth to which the platform and the rig trace a stack. A stack of that many frames may have been cut, and its
// outermost frames, which name its class, lost: the rig refuses it.
inline constexpr size_t kTracedFrames = 48;

// The traced calls and notices of a log.
std::vector<TracedCall> tracedCalls(std::string_view log, const FunctionAt &functionAt);

// The call that the last injected failure of a log failed, with its whole stack; empty if none failed.
std::optional<TracedCall> failedCall(std::string_view log, const FunctionAt &functionAt);

// Whether a function, by plainName(), is one of lib/'s shared helpers.
bool isLibHelper(std::string_view name);

// A function's name as a stack shows it, mangled or not, without namespace zel, its anonymous namespaces and its
// parameters: "_ZN3zel12_GLOBAL__N_15Lx1004openEv" is "Lx100::open".
std::string plainName(const std::string &symbol);

}  // namespace rig
