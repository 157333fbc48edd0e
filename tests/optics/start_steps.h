// Fails each allocation and handle of a class's start in turn. A start that fails leaves nothing, and none fails
// for a step that it may do without; a step that it needs fails it.
#pragma once

#include <set>

#include "tests/rig/rig.h"

namespace rig {

struct Start {
    const char *init;
    const char *exit;
    const char *device;                  // or null
    const char *proc;                    // or null
    std::vector<std::string> fatal;      // each fails the start
    std::vector<std::string> tolerated;  // the start still succeeds, and its device is there
};

class StepsOfAStart : public BoardTest {
protected:
    void sweep(const Start &start)
    {
        SCOPED_TRACE(start.init);
        ASSERT_EQ(board.callInternal(start.exit), 0);
        const auto idle = Board::resources();
        std::set<std::string> seen;
        bool whole = false;
        for (u32 nth = 1; nth < 100; ++nth) {
            board.clearLog();
            board.failAllocation(nth);
            const int result = board.callInternal(start.init);
            if (!board.allocationFailed()) {
                whole = true;
                EXPECT_EQ(result, 0);
                EXPECT_TRUE(!start.device || Device::exists(start.device));
                break;
            }
            const auto logged = [&](const std::vector<std::string> &lines) {
                const auto found =
                    std::ranges::find_if(lines, [&](const std::string &line) { return board.logged(line); });
                return found == lines.end() ? std::string() : *found;
            };
            const std::string fatal = logged(start.fatal), tolerated = logged(start.tolerated);
            seen.insert({fatal, tolerated});
            SCOPED_TRACE("allocation " + std::to_string(nth) + ": " + fatal + tolerated);
            if (result != 0) {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(tolerated, "");
                EXPECT_FALSE(start.device && Device::exists(start.device));
                EXPECT_FALSE(start.proc && fileExists(start.proc));
            } else {
                EXPECT_EQ(fatal, "");
                EXPECT_TRUE(!start.device || Device::exists(start.device));
                EXPECT_EQ(board.callInternal(start.exit), 0);
            }
            EXPECT_EQ(Board::resources(), idle);
        }
        board.failAllocation(0);
        EXPECT_TRUE(whole) << "the start still made allocations after the last one failed";
        for (const auto *lines : {&start.fatal, &start.tolerated}) {
            for (const std::string &line : *lines)
                EXPECT_TRUE(seen.contains(line)) << line;
        }
    }
};

}  // namespace rig
