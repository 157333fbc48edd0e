// Which function of zel.ko made the call that an injected failure failed, from the stack in the kernel's log.
#include "tests/rig/failed_site.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <regex>
#include <span>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/rig/lib_names.h"

namespace rig {
namespace {

// The platform's and the rig's own line ("joq: an allocation failed at f+0x1c/0x80 [zel] < ..."), and the kernel's,
// which its stack dump follows, a frame or two a line.
constexpr std::string_view kOwnLine = " failed at ";
constexpr std::string_view kKernelsLine = "FAULT_INJECTION: forcing a failure";
constexpr size_t kDumpLines = 80;

bool isInjection(std::string_view line)
{
    return line.starts_with(kKernelsLine) ||
           ((line.starts_with("joq: ") || line.starts_with("rig: ") || line.starts_with("vem: ")) &&
            line.find(kOwnLine) != std::string_view::npos);
}

std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (size_t end = 0; !text.empty(); text.remove_prefix(end + 1)) {
        end = std::min(text.find('\n'), text.size() - 1);
        lines.push_back(text.substr(0, text[end] == '\n' ? end : end + 1));
    }
    return lines;
}

// The frames of zel.ko in these lines, innermost first, with their offsets where the dump gives them.
std::vector<Frame> framesOfZel(std::span<const std::string_view> lines)
{
    static const std::regex kFrame(R"(([A-Za-z0-9_.$]+)(\+0x([0-9a-f]+)/0x[0-9a-f]+)? \[zel\])");
    std::vector<Frame> frames;
    for (const std::string_view line : lines) {
        for (std::cregex_iterator frame(line.begin(), line.end(), kFrame), end; frame != end; ++frame) {
            const std::string offset = (*frame)[3].str();
            frames.push_back(Frame{(*frame)[1].str(), offset.empty() ? 0 : std::stoul(offset, nullptr, 16)});
        }
    }
    return frames;
}

// The functions of zel.ko at the hex addresses of a traced line, up to the colon before a notice's text, into a call.
// A stack as deep as the trace was cut, and is refused.
void addCallers(TracedCall &call, std::string_view addresses, const FunctionAt &functionAt)
{
    const std::string_view hex = addresses.substr(0, addresses.find(':'));
    std::istringstream words{std::string(hex)};
    size_t depth = 0;
    for (Address address = 0; words >> std::hex >> address && address != 0; ++depth) {
        if (const std::optional<Frame> frame = functionAt(address)) {
            call.callers.push_back(plainName(frame->function));
            call.offsets.push_back(frame->offset);
        }
    }
    if (depth >= kTracedFrames) {
        throw std::runtime_error("a traced stack has " + std::to_string(depth) +
                                 " frames, as deep as the trace goes, so it may have been cut and its class is not "
                                 "known: trace deeper, or make the call less deep:" +
                                 std::string(hex));
    }
}

// The lines that give the stack of the last injected failure by name: the platform's or the rig's own line, or the
// kernel's dump after its line. Empty if none failed.
std::span<const std::string_view> lastInjection(const std::vector<std::string_view> &lines)
{
    const auto last = std::find_if(lines.rbegin(), lines.rend(), isInjection);
    if (last == lines.rend()) {
        return {};
    }
    const auto first = last.base() - 1;
    if (!first->starts_with(kKernelsLine)) {
        return {first, first + 1};
    }
    return {first, std::find_if(first + 1, first + std::min<ptrdiff_t>(kDumpLines, lines.end() - first), isInjection)};
}

}  // namespace

bool isLibHelper(std::string_view name)
{
    const std::string_view first = name.substr(0, name.find_first_of(":<({ "));
    return std::ranges::find(generated::kLibNames, first) != std::end(generated::kLibNames);
}

std::vector<TracedCall> tracedCalls(std::string_view log, const FunctionAt &functionAt)
{
    constexpr std::array<std::pair<std::string_view, TracedCall::Kind>, 6> kKinds{{
        {"joq: an allocation traced, at ", TracedCall::Allocation},
        {"rig: a transfer traced, at ", TracedCall::Transfer},
        {"rig: a SoC operation traced, at ", TracedCall::Operation},
        {"joq: a notice traced, at ", TracedCall::Notice},
        {"vem: a claim traced, at ", TracedCall::Claim},
        {"joq: a release traced, at ", TracedCall::Release},
    }};
    std::vector<TracedCall> calls;
    for (const std::string_view line : linesOf(log)) {
        const auto kind =
            std::ranges::find_if(kKinds, [line](const auto &kind) { return line.starts_with(kind.first); });
        if (kind == kKinds.end()) {
            continue;
        }
        const std::string_view rest = line.substr(kind->first.size());
        TracedCall call{kind->second, {}, {}, {}};
        addCallers(call, rest, functionAt);
        if (call.kind == TracedCall::Notice && rest.find(": ") != std::string_view::npos) {
            call.text = rest.substr(rest.find(": ") + 2);
        }
        calls.push_back(std::move(call));
    }
    return calls;
}

std::optional<TracedCall> failedCall(std::string_view log, const FunctionAt &functionAt)
{
    constexpr std::array<std::pair<std::string_view, TracedCall::Kind>, 5> kKinds{{
        {"joq: an allocation failed, traced at", TracedCall::Allocation},
        {"rig: a transfer failed, traced at", TracedCall::Transfer},
        {"rig: a SoC operation failed, traced at", TracedCall::Operation},
        {"vem: a claim failed, traced at", TracedCall::Claim},
        {"joq: a release failed, traced at", TracedCall::Release},
    }};
    const std::vector<std::string_view> lines = linesOf(log);
    const std::span<const std::string_view> stack = lastInjection(lines);
    if (stack.empty()) {
        return std::nullopt;
    }
    if (stack.front().starts_with(kKernelsLine)) {
        // A dump may name a frame twice, as the function and as the caller of the next.
        TracedCall call{TracedCall::Kernel, {}, {}, {}};
        for (const Frame &frame : framesOfZel(stack.subspan(1))) {
            if (std::string name = plainName(frame.function); call.callers.empty() || call.callers.back() != name) {
                call.callers.push_back(std::move(name));
                call.offsets.push_back(frame.offset);
            }
        }
        return call;
    }
    // The stack in hex follows its line, and then the kind of a failed allocation, release or claim, though another
    // thread's line may come between. A claim's kind is told apart from a handle's of the same name: "pin claim".
    const std::string_view kKindLine = stack.front().starts_with("joq: a release")
                                           ? "joq: the release that failed is of the kind "
                                           : "joq: the allocation that failed is of the kind ";
    constexpr std::string_view kClaimKindLine = "vem: the claim that failed is of the kind ";
    std::optional<TracedCall> call;
    for (auto line = lines.begin() + (stack.data() - lines.data()) + 1; line != lines.end(); ++line) {
        for (const auto &[prefix, kind] : kKinds) {
            if (!call && line->starts_with(prefix)) {
                call = TracedCall{kind, {}, {}, {}};
                addCallers(*call, line->substr(prefix.size()), functionAt);
            }
        }
        const bool hasKind = call && (call->kind == TracedCall::Allocation || call->kind == TracedCall::Release);
        if (hasKind && line->starts_with(kKindLine)) {
            call->text = line->substr(kKindLine.size());
        }
        if (call && call->kind == TracedCall::Claim && line->starts_with(kClaimKindLine)) {
            call->text = std::string(line->substr(kClaimKindLine.size())) + " claim";
        }
        if (call && ((!hasKind && call->kind != TracedCall::Claim) || !call->text.empty())) {
            break;
        }
    }
    return call;
}

std::string plainName(const std::string &symbol)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 ? demangled.get() : symbol;
    for (const std::string_view scope : {"(anonymous namespace)::", "zel::"}) {
        for (size_t at = 0; (at = name.find(scope)) != std::string::npos;) {
            name.erase(at, scope.size());
        }
    }
    if (const size_t clone = name.find('.'); status != 0 && clone != std::string::npos) {
        name.resize(clone);  // a clone's suffix, such as ".constprop.0", of a name that did not demangle
    }
    // lib/'s trampoline of a thread or timer, "Callback callback<&ZEL_3gPwrOnThr, Modems>(Modems&)::{lambda(void*)#1}
    // ::_FUN(void*)", into which the function that it runs may be inlined, is named by that function: it is the
    // thread's.
    constexpr std::string_view kTrampoline = "callback<&";
    if (const size_t at = name.find(kTrampoline); at != std::string::npos && (at == 0 || name[at - 1] == ' ')) {
        const size_t start = at + kTrampoline.size();
        if (const size_t end = name.find_first_of(",>", start); end != std::string::npos) {
            return name.substr(start, end - start);
        }
    }
    // Without template arguments, parameters (from the first parenthesis outside the arguments: a lambda is named by
    // the function that holds it) and the result that a template function's name begins with.
    std::string plain;
    int depth = 0;
    for (const char letter : name) {
        if (letter == '<') {
            ++depth;
        } else if (letter == '>') {
            --depth;
        } else if (letter == '(' && depth == 0) {
            break;
        } else if (depth == 0) {
            plain += letter;
        }
    }
    return plain.substr(plain.rfind(' ') + 1);
}

std::string_view afterLastFailure(std::string_view log)
{
    const std::vector<std::string_view> lines = linesOf(log);
    const std::span<const std::string_view> stack = lastInjection(lines);
    if (stack.empty()) {
        return {};
    }
    const size_t end = stack.front().data() + stack.front().size() - log.data();
    return log.substr(std::min(end + 1, log.size()));
}

std::optional<std::string> failedSite(std::string_view log)
{
    const std::vector<std::string_view> lines = linesOf(log);
    std::span<const std::string_view> stack = lastInjection(lines);
    if (stack.empty()) {
        return std::nullopt;
    }
    if (stack.front().starts_with(kKernelsLine)) {
        stack = stack.subspan(1);
    }
    const std::vector<Frame> frames = framesOfZel(stack);
    for (const Frame &frame : frames) {
        if (std::string name = plainName(frame.function); !isLibHelper(name)) {
            return name;
        }
    }
    // A helper's own thread or callback: the outermost helper made the call.
    return frames.empty() ? std::nullopt : std::optional(plainName(frames.back().function));
}

}  // namespace rig
