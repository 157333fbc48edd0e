// Time, and the lock of the models.
#include "tests/rig/clock.h"

#include <pthread.h>

#include <algorithm>

#include "tests/rig/machine.h"
#include "tests/rig/system.h"

namespace rig {
namespace {

// Both counts belong to one thread: how many times it holds the Lock, and how many InModel objects
// it is inside.
thread_local int lockDepth = 0;
thread_local int modelDepth = 0;

// With priority inheritance: a busy driver thread must not hold up the models by starving the test.
pthread_mutex_t *modelMutex()
{
    static pthread_mutex_t mutex;
    // The first caller runs this once, and others wait for it, so nobody can lock the mutex before
    // it is set up.
    [[maybe_unused]] static const int result = [] {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
        return pthread_mutex_init(&mutex, &attributes);
    }();
    return &mutex;
}

double milliseconds(Duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

}  // namespace

// Whoever takes the lock first brings the models up to date, so that nobody sees them behind the driver.
Lock::Lock()
{
    // The depth is raised before catchUp(), so a Lock taken in there by the same thread nests
    // instead of waiting for itself.
    if (lockDepth++ == 0) {
        pthread_mutex_lock(modelMutex());
        Machine::catchUp();
    }
}

Lock::~Lock()
{
    if (--lockDepth == 0) {
        pthread_mutex_unlock(modelMutex());
    }
}

Unlocked::Unlocked() : depth(lockDepth)
{
    // Checked before the lock is let go, so the throw leaves the depth and the mutex as they were.
    if (modelDepth != 0) {
        throw std::logic_error("a model or a scheduled action may not wait or call the driver");
    }
    if (depth != 0) {
        lockDepth = 0;
        pthread_mutex_unlock(modelMutex());
    }
}

Unlocked::~Unlocked()
{
    // Taking the lock and catching up can change errno, which the caller may still need from the
    // call it made while unlocked.
    const int savedErrno = errno;
    if (depth != 0) {
        pthread_mutex_lock(modelMutex());
        lockDepth = depth;
        Machine::catchUp();
    } else if (Machine::isBehind()) {
        // This thread held no lock, so it takes one briefly just for the catchUp() in the
        // constructor.
        const Lock lock;
    }
    errno = savedErrno;
}

InModel::InModel() { ++modelDepth; }

InModel::~InModel() { --modelDepth; }

Time now() { return std::chrono::steady_clock::now().time_since_epoch(); }

void sleep(Duration duration)
{
    const Unlocked unlocked;
    // The end is absolute, so a sleep that a signal interrupts resumes without becoming longer.
    const timespec end = toTimespec(now() + duration);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
    }
}

bool waitUntil(const std::function<bool()> &condition, Duration deadline)
{
    const Lock lock;
    const Time start = now();
    while (!condition()) {
        const Duration waited = now() - start;
        if (waited >= deadline) {
            return condition();
        }
        // The sleep lets go of the lock, so the models and the driver can move on. After 100 ms
        // the step is 2 ms, and the last one is cut to end at the deadline.
        sleep(std::min(std::max<Duration>(1ms, waited / 50), deadline - waited));
    }
    return true;
}

// The tolerance shrinks with the expected time: 100 ms allows 95 to 105, and zero allows nothing
// but zero.
testing::AssertionResult near(Duration actual, Duration expected) { return near(actual, expected, expected / 20); }

testing::AssertionResult near(Duration actual, Duration expected, Duration tolerance)
{
    return testing::AssertionResult(std::chrono::abs(actual - expected) <= tolerance)
           << milliseconds(actual) << " ms against " << milliseconds(expected) << " +- " << milliseconds(tolerance);
}

testing::AssertionResult waited(Duration actual, Duration asked)
{
    constexpr Duration kTick = 10ms;
    return testing::AssertionResult(asked <= actual && actual <= asked + kTick)
           << milliseconds(actual) << " ms against " << milliseconds(asked) << " to " << milliseconds(asked + kTick);
}

}  // namespace rig
