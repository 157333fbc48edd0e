// Real-time priorities of the test's own threads, and a second user of the driver that comes before the first.
#pragma once

#include <sched.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/rig/clock.h"

namespace rig {

// This thread runs at a real-time priority while the object lives.
class RealTime {
public:
    explicit RealTime(int priority) : policy(sched_getscheduler(0))
    {
        sched_getparam(0, &before);
        const sched_param wanted{.sched_priority = priority};
        if (sched_setscheduler(0, SCHED_FIFO, &wanted) != 0) {
            throw std::runtime_error("no real-time priority " + std::to_string(priority));
        }
    }
    ~RealTime() { sched_setscheduler(0, policy, &before); }
    RealTime(const RealTime &) = delete;
    RealTime &operator=(const RealTime &) = delete;

private:
    const int policy;
    sched_param before{};
};

// Takes what a caller of ordinary priority waits for. Its thread runs above the threads of the classes tested with it
// and below the kernel's interrupt threads (50). So what an interrupt hands to the driver, it takes before the caller
// that the driver woke for it, and that caller wakes to find nothing. The microcontroller SPI link's two threads run at
// the highest real-time priority, above the interrupt threads too, and cannot be beaten this way.
class SecondUser {
public:
    static constexpr int kPriority = 40;

    // After the delay, runs act() in that thread. The destructor waits for it to end.
    SecondUser(Duration delay, std::function<void()> act)
        : thread_([delay, act = std::move(act)] {
              const RealTime priority(kPriority);
              sleep(delay);
              act();
          })
    {}

private:
    std::jthread thread_;
};

}  // namespace rig
