// Making one step of a class's start fail: the platform's allocations and handles fail one at a time, in order, until
// a load logs the step's failure.
#pragma once

#include <algorithm>
#include <sstream>

#include "tests/rig/rig.h"

namespace rig {

// The step's failure is a line of the log that holds each of `pieces`, such as the function and the message. Leaves
// the driver loaded from that load. Fails when a load went through without reaching the step. The search begins at
// the `from`th allocation, which it leaves just past the one that failed: steps of one start can be taken in their
// order, and so can steps that log alike.
inline testing::AssertionResult loadFailing(Board &board, std::initializer_list<std::string_view> pieces, u32 &from)
{
    const auto reached = [&] {
        std::istringstream log(board.log());
        for (std::string line; std::getline(log, line);) {
            const auto has = [&](std::string_view piece) { return line.find(piece) != std::string::npos; };
            if (std::ranges::all_of(pieces, has))
                return true;
        }
        return false;
    };
    for (u32 &nth = from;; ++nth) {
        board.clearLog();
        board.failAllocation(nth);
        board.load();
        const bool failed = board.allocationFailed();
        board.failAllocation(0);
        if (!failed)
            return testing::AssertionFailure() << "no load logged \"" << *pieces.begin() << "\"";
        if (reached()) {
            ++nth;
            return testing::AssertionSuccess();
        }
        board.unload();
    }
}

inline testing::AssertionResult loadFailing(Board &board, std::initializer_list<std::string_view> pieces)
{
    u32 from = 1;
    return loadFailing(board, pieces, from);
}

}  // namespace rig
