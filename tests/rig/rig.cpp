// The end of a test.
#include "tests/rig/rig.h"

#include <iostream>

namespace rig {

// finish() comes first, so a problem that it finds counts as a failure and prints the log too.
BoardTest::~BoardTest()
{
    constexpr size_t kMostShown = 64 * 1024;

    for (const std::string &problem : board.finish()) {
        ADD_FAILURE() << problem;
    }
    if (HasFailure()) {
        const std::string log = board.wholeLog();
        // Moves the cut to the next line start; without one, npos + 1 is 0 and the whole log is
        // shown.
        const size_t start = log.size() > kMostShown ? log.find('\n', log.size() - kMostShown) + 1 : 0;
        std::cout << (start == 0 ? "The kernel's log:\n" : "The end of the kernel's log:\n") << log.substr(start)
                  << std::flush;
    }
}

}  // namespace rig
