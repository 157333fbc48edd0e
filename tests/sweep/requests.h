// The catalogue of the driver's requests on the default board: for each command of the public headers, and for each
// command of the classes' proc files, one valid call that reaches the hardware, or the reason why none does. The
// request sweep (requests_test.cpp) makes each call clean, then again with each of its transfers, SoC operations and
// allocations failing in turn.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "tests/rig/failed_transfers.h"

namespace sweep {

struct Entry {
    const char *name;    // the header's name of the command; a proc command, a read or a write is named as it is made
    const char *device;  // under /dev, whose handle the call is made on
    // The class's function that serves the request: the outermost of the driver's own on the request's stack. A
    // failure is the request's where this function made the failed call, and so is a line that it logged.
    const char *handler;
    std::function<void(rig::Memory &)> input;
    std::function<int(const rig::Device &, rig::Memory &)> make;
    // A proc command gives the length that it was written with whatever happened: its class's line tells of a
    // failure.
    bool answersByLine = false;
    // Made before each call, neither traced nor failed.
    std::function<void(const rig::Device &)> prepare = nullptr;
    // Made once the request is swept, to leave the device as the other requests expect it.
    std::function<void(const rig::Device &)> after = nullptr;
};

// Why a command of the headers is in no call of the catalogue.
enum class Without {
    Memory,     // it answers from the configuration, the boot parameters or the class's own state
    Elsewhere,  // what serves it is not on the default board, which answers it without hardware
    Pins,       // it drives or reads pins or PWM channels alone, which the rig cannot fail
    LeftOut,    // it restarts the board, shuts it down or reaches raw memory
    NotYet,     // it reaches hardware with an input that the catalogue does not give yet
};

struct CommandWithout {
    std::string_view name;
    Without why;
    std::string_view detail = {};
};

std::span<const Entry> catalogue();
std::span<const CommandWithout> commandsWithout();

// A request that goes past a failure of its hardware, as it should: it answers success all the same. The sweep takes
// such an answer only from this request, where the failed call was made in `function` and the class logged `line`
// (when it is not empty).
struct GonePast {
    std::string_view request;   // its name in the catalogue
    std::string_view function;  // siteOf() the failed call
    std::string_view line;      // a part of the line that the class logs; empty for a failure that is silent by design
    std::string_view why;
};

std::span<const GonePast> requestsGonePast();

}  // namespace sweep
