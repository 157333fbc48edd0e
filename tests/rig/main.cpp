// zel-tests: GoogleTest, stopping after a test that leaves the kernel unfit for the next.
#include <unistd.h>

#include <cstdio>

#include "tests/rig/rig.h"

namespace {

class DirtyKernelStop : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo & /*test*/) override
    {
        if (rig::Board::kernelIsDirty()) {
            std::fflush(stdout);
            _exit(EXIT_FAILURE);
        }
    }
};

}  // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);

    // Listeners hear of a test's end in reverse order, and the printer has to report it first.
    testing::TestEventListeners &listeners = testing::UnitTest::GetInstance()->listeners();
    testing::TestEventListener *printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new DirtyKernelStop);
    listeners.Append(printer);
    return RUN_ALL_TESTS();
}
