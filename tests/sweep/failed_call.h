// What the failed-start sweep and the sweeps like it share: the kinds of failure that they make, the place of a
// traced call, the class that a call or a line belongs to, and the judgement of what a class did about a failure.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/rig/rig.h"
#include "tests/rig/tolerated_steps.h"

namespace sweep {

using rig::Board;
using rig::TracedCall;
using rig::u32;
using rig::u64;

enum class Fault {
    Handle,    // an allocation or handle of the platform, on any thread
    Kernel,    // an allocation or user copy of the kernel, on the loading thread
    Transfer,  // an I2C transaction or SPI message
    Soc,       // a SoC operation, or the request of a pin's interrupt
    Claim,     // a claim of the platform's pins, interrupts, PWM channels, buses, bus devices, timers and the like
    Release,   // the release of a handle of the platform, by its delete
};

inline constexpr std::string_view kLoadFailed = "ZEL Driver Initial Failed !";
inline constexpr std::string_view kUnloadFailed = "ZEL Driver Exit Failed !";

// The sites of each kind that a load reached.
struct Sites {
    u32 handles = 0;
    u32 kernel = 0;
    u64 transfers = 0;
    u32 operations = 0;
    u32 claims = 0;
    u32 releases = 0;
};

// The module's init and exit by both of their names, as its symbol table and as a dump of the kernel's give them.
// The walk's steps that only one product line takes (onLine) are no class of their own.
inline constexpr std::array<std::string_view, 11> kEntries{
    "init_module",    "zel_init", "ZEL_drvInit",   "ZEL_subModuleInit",   "startIfWanted",
    "cleanup_module", "zel_exit", "ZEL_drvDeinit", "ZEL_subModuleDeinit", "run",
    "onLine"};

inline constexpr std::array<std::string_view, 6> kFaultNames{"Handle", "Kernel", "Transfer", "Soc", "Claim", "Release"};

// A place of the clean load, and the numbers of its calls among those of its kind.
struct Place {
    std::string name;
    std::vector<u64> calls;
};

// A shard's runs: each takes the first of its numbers that fails the place that it is there for, if any does.
struct Wanted {
    std::string place;  // empty where any site will do
    std::vector<u64> numbers;
};

// A shard's part of the runs, of `count` sites of a kind: every shards-th place, or, where the sites have no places or
// all are taken, every shards-th site or of a sample that a fixed seed draws.
std::vector<Wanted> wantedOfShard(u64 count, const std::optional<std::vector<Place>> &places, int shard, int shards);

// Sets the countdown of a fault's kind, so that the nth call of that kind from now fails (0 stops it). A kernel site
// counts on the loading thread of the next load.
void failNth(Board &board, Fault fault, u64 nth);

// What became of one run with a site failing.
struct Outcome {
    bool reached = false;
    std::string place;                   // of the call that failed, if known
    std::optional<std::string> problem;  // what the class did that it should not have
    bool shown = false;                  // the problem is the kernel's own, and only shown
};

// What a shard's runs found: each wanted place is tried at its numbers until a run fails that place.
struct Tries {
    size_t runs = 0;
    size_t reached = 0;
    std::vector<std::string> problems;
    std::vector<std::string> shown;
    std::vector<std::string> missed;  // the places that no run failed
};
Tries tryWanted(const std::vector<Wanted> &wanted, const std::function<Outcome(u64)> &runFailing);

// Prints what a shard tried ("loads" or "unloads" for `runs`), names the places that it missed, and fails the test
// for each problem.
void reportTries(const Tries &tries, size_t wanted, bool byPlace, u64 count, std::string_view runs, rig::Time start);

// The places of each kind, in the order of their first calls. Empty where the sites have no place, as a load's threads
// made more or fewer calls than were counted: such a load is no map of the sites.
using Places = std::array<std::optional<std::vector<Place>>, kFaultNames.size()>;
Places placesOf(const std::vector<TracedCall> &calls, const Sites &sites);

// The driver's errors and warnings in a log, each line once. The entry's summaries of a load in which a start failed
// and of an unload in which a stop failed name no class, so they are the trace of no failure: a class whose start
// fails says so itself.
std::set<std::string> noticesOf(const std::string &log);

// The function that starts the class, or the thread, that a traced call or line came from: the outermost of the
// driver's own on its stack, past the entry's and lib/'s.
std::string classOf(std::span<const std::string> callers);

// The innermost function of the driver on a stack, past lib/'s helpers, as failedSite() names it.
std::string siteOf(std::span<const std::string> callers);

// The fault that fails a traced call of a kind.
Fault faultOf(TracedCall::Kind kind);

// A call's place: its kind and the driver's functions on its stack, each with the offset of its call in it, lib/'s
// helpers passed over. So a function that calls the same helper from two lines makes two places, and a loop that
// makes the call many times from one line is one place.
std::string placeOf(const TracedCall &call);

// A fault of the kernel's, not the driver's: when naming an input device's node fails, devtmpfs makes the node under
// the device's bare name (/dev/eventN) and later removes it under its proper one (/dev/input/eventN), so the bare node
// outlives the device. Once the driver is gone such a node is removed here; anything else left is still a failure.
void removeTheKernelsStrayInputNodes(Board &board);

// Whether a failure of the kernel's is judged as the driver's: inside one of core/linux's wrappers of its calls,
// whose result the wrapper passes on.
bool isInAWrapper(const std::string &site);

// The traced calls of a clean run and of one in which a call failed, by which the judge tells what the class did after
// the failure. Empty where the calls were not traced.
struct Course {
    std::vector<TracedCall> clean;
    std::vector<TracedCall> untilFailure;  // of the failing run, up to its failed call and with it
    std::vector<TracedCall> sinceFailure;  // of the failing run, after its failed call, up to the run's end
};

// What the class that made the failed call did about it: the lines that it logged, new against the clean run, after
// the failure and before the unload; nothing of another class, of the entry or of the fault-code report. `failed` is
// the entry's summary of the run, which names no class; `steps` the rows of the steps that the run may log and go past.
// Where the calls were traced, a class's start that went past a step must also have done next what the step's row says.
std::optional<std::string> judge(const TracedCall &failed, const std::vector<TracedCall> &notices,
                                 const std::set<std::string> &before, bool startFailed,
                                 std::span<const rig::LoggedStep> steps = rig::kLoggedSteps, const Course &course = {});

// The same for a failure in an unload: the class's stop, or one of its threads while it was stopped. A stop that
// logged the failure gives its failure, which the entry's summary tells, or it is a step of kStopSteps that goes past
// with that line; one that logged nothing is such a step without a line. A thread goes by the start's tables, as at
// any time.
std::optional<std::string> judgeStop(const TracedCall &failed, const std::vector<TracedCall> &notices,
                                     const std::set<std::string> &before, bool stopFailed);

}  // namespace sweep
