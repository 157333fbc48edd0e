// The board's time, and the lock that the test shares with the models.
//
// Time is virtual, so a long wait is cheap, but code takes time too (1 ns an instruction): on the checking kernel a
// system call takes some 25 us and opening a file 0.5 ms. Only suites named *Race run in real time, on two CPUs.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace rig {

using namespace std::chrono_literals;  // NOLINT(google-build-using-namespace)

using Duration = std::chrono::nanoseconds;
using Time = std::chrono::nanoseconds;  // since boot; the clock of every time stamp

Time now();
void sleep(Duration duration);

// Lets time pass until the condition holds; false at the deadline. The condition runs under the Lock, at intervals
// of 1 ms or a fiftieth of the time waited so far. For exact times, read the time stamps.
[[nodiscard]] bool waitUntil(const std::function<bool()> &condition, Duration deadline = 5s);

// EXPECT_TRUE(near(pulse, 100ms)): within 5 %, or within the given tolerance.
testing::AssertionResult near(Duration actual, Duration expected);
testing::AssertionResult near(Duration actual, Duration expected, Duration tolerance);
// EXPECT_TRUE(waited(pulse, 2ms)): a wait in a thread, busy or asleep, is never shorter than asked, but whatever takes
// the processor from it makes it longer. Right after an unload, the deferred frees of the checking 4.9 kernel added up
// to 2.5 ms. So it may be up to a tick (10 ms) longer than asked, and no more.
testing::AssertionResult waited(Duration actual, Duration asked);

// Models run under this lock. A test takes it to touch a model that the driver may be using at that moment:
//     const Lock lock;
// It is recursive, and the rig lets go of it while it waits or calls the driver.
class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
};

}  // namespace rig
