// Fails each allocation and handle of a class's start in turn: the steps that its users cannot do without fail the
// start and leave nothing, and the others are logged and the start goes on.
#pragma once

#include <set>

#include "tests/rig/rig.h"

namespace rig {

struct Start {
    const char *init;
    const char *exit;
    const char *device;  // or null
    const char *proc;    // or null
    std::vector<std::string> fatal;
    std::vector<std::string> tolerated;  // the start still succeeds, and its device is there
};

class StartSteps : public BoardTest {
protected:
    void sweep(const Start &start)
    {
        SCOPED_TRACE(start.init);
        ASSERT_EQ(board.callInternal(start.exit), 0);
        const auto idle = Board::resources();
        std::set<std::string> seen;
        for (u32 nth = 1; nth < 100; ++nth) {
            board.clearLog();
            board.failAllocation(nth);
            const int result = board.callInternal(start.init);
            if (!board.allocationFailed()) {
                EXPECT_EQ(result, 0);
                EXPECT_TRUE(!start.device || Device::exists(start.device));
                break;
            }
            const auto fatal =
                std::ranges::find_if(start.fatal, [&](const std::string &line) { return board.logged(line); });
            if (fatal != start.fatal.end()) {
                seen.insert(*fatal);
                EXPECT_EQ(result, -1) << *fatal;
                EXPECT_FALSE(start.device && Device::exists(start.device)) << *fatal;
                EXPECT_FALSE(start.proc && fileExists(start.proc)) << *fatal;
                EXPECT_EQ(Board::resources(), idle) << *fatal;
                continue;
            }
            for (const std::string &line : start.tolerated) {
                if (board.logged(line))
                    seen.insert(line);
            }
            EXPECT_EQ(result, 0) << "allocation " << nth << "\n" << board.log();
            EXPECT_TRUE(!start.device || Device::exists(start.device)) << "allocation " << nth;
            EXPECT_EQ(board.callInternal(start.exit), 0);
            EXPECT_EQ(Board::resources(), idle) << "allocation " << nth;
        }
        board.failAllocation(0);
        for (const auto *lines : {&start.fatal, &start.tolerated}) {
            for (const std::string &line : *lines)
                EXPECT_TRUE(seen.contains(line)) << line;
        }
    }
};

}  // namespace rig
