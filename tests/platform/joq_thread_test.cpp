// joq.ko: time, threads, locks and waiting.
#include <algorithm>
#include <csignal>
#include <thread>

#include "tests/platform/joq_fixture.h"
#include "tests/platform/modules/lib_probe/lib_probe.h"

namespace rig {
namespace {

using JoqThread = JoqTest;
using JoqWait = JoqTest;
using JoqWaitRace = JoqTest;

class Deadline : public JoqTest {
protected:
    Deadline() { board.provide("lib_probe"); }
};

TEST_F(JoqThread, SleepsAndTimeOutsAreFinerThanTheTick)
{
    const Address sem = create("JOQ_semCreate", 0);
    for (Job job : {calling("JOQ_msleep", 1), calling("JOQ_semPend", sem, 1), calling("JOQ_udelay", 1000)}) {
        std::array<Duration, 9> times{};
        for (Duration &time : times) {
            board.callInternal("probeJob", job.address);
            time = Duration(job->leftNs - job->enteredNs);
        }
        // The median, because on the checking kernel a tick that falls into a sleep can itself take a millisecond.
        std::ranges::sort(times);
        EXPECT_GE(times.front(), 990us);
        EXPECT_LT(times[times.size() / 2], 1500us);
    }
    board.call("JOQ_semDelete", sem);
}

TEST_F(JoqThread, ClocksCountFromBoot)
{
    sleep(3s);
    const auto ms = static_cast<double>(now() / 1ms);
    EXPECT_NEAR(board.call<u64>("JOQ_getCurTimeInMsec"), ms, 200);
    EXPECT_NEAR(board.call<u64>("JOQ_getOsTicks"), ms / 10, 20);
    EXPECT_EQ(board.call<u32>("JOQ_msecToTick", 11), 2u);
    EXPECT_EQ(board.call<u32>("JOQ_msecToTick", 0xFFFFFFFF), 429496730u);
    JOQ_TimeOfDay time{};
    board.call("JOQ_getTimeOfDay", out(time));
    EXPECT_NEAR(time.seconds, ::time(nullptr), 1);
}

// The driver's deadline, which goes by the clock that sleeps go by and counts what is left in whole milliseconds.
TEST_F(Deadline, IsNeverEarlyAndEndsButForJoqForever)
{
    constexpr u32 kUnset = 0xEEEEEEEE;
    struct Case {
        u32 timeoutMs, sleepMs;
        std::array<u32, 2> remainingMs;  // at once, and after the sleep
        bool stopped = false;            // the sleep is that of a thread, which is asked to stop during it
    };
    const Case cases[] = {
        {0, 0, {0, 0}},
        {1, 0, {1, 1}},
        {1, 1, {1, 0}},
        {100, 10, {100, 90}},
        {JOQ_FOREVER - 1, 10, {JOQ_FOREVER - 1, JOQ_FOREVER - 11}},
        {JOQ_FOREVER, 10, {JOQ_FOREVER, JOQ_FOREVER}},
        {JOQ_FOREVER, 1000, {JOQ_FOREVER, 0}, true},
    };
    for (const Case &each : cases) {
        Shared<ProbeDeadline> record(
            {.timeoutMs = each.timeoutMs, .sleepMs = each.sleepMs, .remainingMs = {kUnset, kUnset}});
        if (each.stopped) {
            const Address thread =
                create("JOQ_thrCreate", in(JOQ_ThrParams{nullptr, function("probeDeadline"), record.pointer(), 0, 0}));
            // Asked to stop once it has had its first look, and so sleeps.
            ASSERT_TRUE(waitUntil([&] { return record->remainingMs[0] != kUnset; })) << each.timeoutMs;
            board.call("JOQ_thrDelete", thread);
        } else {
            board.callInternal("probeDeadline", record.address);
        }
        ASSERT_EQ(record->left, 1u) << each.timeoutMs;
        // A sleep ends late by less than a tick, and the count rounds what is left up.
        const u32 lateMs = each.sleepMs > 1 && !each.stopped ? 1 : 0;
        EXPECT_EQ(record->remainingMs[0], each.remainingMs[0]) << each.timeoutMs;
        EXPECT_LE(record->remainingMs[1], each.remainingMs[1]) << each.timeoutMs << " after " << each.sleepMs;
        EXPECT_GE(u64{record->remainingMs[1]} + lateMs, each.remainingMs[1])
            << each.timeoutMs << " after " << each.sleepMs;
        for (size_t look = 0; look < 2; ++look) {
            EXPECT_EQ(record->passed[look], record->remainingMs[look] == 0 ? 1u : 0u) << each.timeoutMs;
        }
    }
}

// A poll that never succeeds looks at once and after each interval, the last time at its end.
TEST_F(Deadline, APollLooksForTheLastTimeAtItsEnd)
{
    for (const auto &[timeoutMs, intervalMs, looks] : {std::tuple{0u, 10u, 1u}, {100, 10, 11}, {5, 2, 4}}) {
        Shared<ProbeDeadline> record({.timeoutMs = timeoutMs, .intervalMs = intervalMs});
        board.callInternal("probePoll", record.address);
        EXPECT_EQ(record->polled, 0u);
        EXPECT_EQ(record->looks, looks) << timeoutMs;
        const Duration took(record->leftNs - record->enteredNs);
        EXPECT_GE(took, std::chrono::milliseconds(timeoutMs)) << timeoutMs;
        EXPECT_LT(took, std::chrono::milliseconds(std::max(timeoutMs, (looks - 1) * intervalMs)) + 10ms) << timeoutMs;
    }
}

TEST_F(JoqThread, DeleteEndsASleepOrWaitThatAddsNoLoad)
{
    const Address sem = create("JOQ_semCreate", 0);
    const Address wait = create("JOQ_kWaitCreate");
    const Address queue = create("JOQ_queCreate", in(JOQ_QueParams{1}));
    const Address item = kernelCopy(le32(0));
    std::vector jobs{calling("JOQ_semPend", sem, JOQ_FOREVER), calling("JOQ_kWaitPend", wait),
                     calling("JOQ_queGet", queue, item, 3'600'000), calling("JOQ_msleep", 3'600'000)};
    std::vector<Address> threads;
    for (const Job &job : jobs) {
        threads.push_back(startThread(job));
    }
    sleep(5min);
    EXPECT_LT(std::stod(readProc("/proc/loadavg")), 0.5);

    for (size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(jobs[i]->left, 0u) << i;
        EXPECT_LT(timed([&] { board.call("JOQ_thrDelete", threads[i]); }), 100ms) << i;
        EXPECT_EQ(jobs[i]->left, 1u) << i;
    }
    for (Job &job : std::span(jobs).first(3)) {
        EXPECT_EQ(job->result, -EINTR);
    }
    board.call("JOQ_semDelete", sem);
    board.call("JOQ_kWaitDelete", wait);
    board.call("JOQ_queDelete", queue);
}

TEST_F(JoqThread, RunsItsFunctionHoweverEarlyOrLateItIsDeleted)
{
    {
        // At real-time priority, this process deletes the first thread before that has had a turn.
        const RealTime urgent(50);
        for (const Duration pause : {0ms, 100ms}) {
            Job job;
            const Address thread = startThread(job);
            if (pause > 0ms) {
                sleep(pause);
            }
            EXPECT_EQ(board.call("JOQ_thrDelete", thread), 0);
            EXPECT_EQ(job->left, 1u);
        }
    }
    EXPECT_EQ(board.call<u8>("JOQ_thrShouldStop"), 0);
}

TEST_F(JoqThread, PrioritiesRunFromOrdinaryToBelowNinety)
{
    const auto kernelPriority = [this](u32 schedClass, const char *bound) {
        Job job;
        board.call("JOQ_thrDelete", startThread(job, schedClass, board.call(bound, schedClass)));
        return job->priority;
    };
    EXPECT_EQ(kernelPriority(JOQ_SCHED_NORMAL, "JOQ_thrGetMinPri"), 120);
    EXPECT_EQ(kernelPriority(JOQ_SCHED_NORMAL, "JOQ_thrGetMaxPri"), 100);
    EXPECT_EQ(kernelPriority(JOQ_SCHED_REALTIME, "JOQ_thrGetMinPri"), 99 - 1);
    EXPECT_EQ(kernelPriority(JOQ_SCHED_REALTIME, "JOQ_thrGetMaxPri"), 99 - 89);
}

TEST_F(JoqThread, ATaskRunsItsCountOrUntilDeleted)
{
    for (const auto &[count, expected] : {std::pair{3, 3u}, {JOQ_TASK_ENDLESS, 11u}}) {
        Job job;
        const Address task =
            create("JOQ_tskCreate", in(JOQ_TskParams{nullptr, function(), 0, 1000, count, job.pointer()}));
        sleep(10500ms);
        EXPECT_LT(timed([&] { board.call("JOQ_tskDelete", task); }), 100ms);
        EXPECT_EQ(job->left, expected);
    }
}

TEST_F(JoqThread, NestedLocksAreNotTakenForADeadlock)
{
    const std::array mutexes{create("JOQ_mutexCreate", 0), create("JOQ_mutexCreate", 0)};
    const std::array spinlocks{create("JOQ_spinlockCreate", 0), create("JOQ_spinlockCreate", 0)};
    board.callInternal("probeNestLocks", mutexes[0], mutexes[1], spinlocks[0], spinlocks[1]);
    for (size_t i = 0; i < 2; ++i) {
        board.call("JOQ_mutexDelete", mutexes.at(i));
        board.call("JOQ_spinlockDelete", spinlocks.at(i));
    }
    EXPECT_FALSE(board.logged("locking"));
}

// A static mutex is a class of its own under its name, and leaves with its module.
TEST_F(JoqThread, EachStaticMutexIsALockClassOfItsOwn)
{
    if (!fileExists("/proc/lockdep"))
        GTEST_SKIP() << "needs the lock validator";
    board.callInternal("probeNestStaticMutexes");
    EXPECT_FALSE(board.logged("locking"));
    for (const bool loaded : {true, false}) {
        if (!loaded) {
            ASSERT_EQ(board.withdraw("joq_probe"), 0);
        }
        const std::string classes = readProc("/proc/lockdep");
        for (const char *name : {": probe outer\n", ": probe inner\n"}) {
            EXPECT_EQ(classes.find(name) != std::string::npos, loaded) << name;
        }
    }
}

// Anywhere but in static data a static mutex would turn the lock validator off, so it is left out of it instead.
TEST_F(JoqThread, AStaticMutexOutsideStaticDataIsLeftOutOfTheLockValidator)
{
    if (!fileExists("/proc/lockdep"))
        GTEST_SKIP() << "needs the lock validator";
    EXPECT_EQ(board.callInternal("probeLockAllocatedStaticMutex"), 0);
    EXPECT_EQ(board.logCount("static mutex probe allocated is not in a module's static data"), 1u);
    // The validator is still on.
    const std::string stats = readProc("/proc/lockdep_stats");
    const size_t on = stats.find("debug_locks:");
    ASSERT_NE(on, std::string::npos);
    EXPECT_EQ(std::stoi(stats.substr(on + strlen("debug_locks:"))), 1);
}

TEST_F(JoqThread, ARealTimeThreadAskedToStopSleepsUntilItGetsAStaticMutex)
{
    board.settle();
    Job holder = calling("probeHoldStaticMutex", 100);
    const Address holding = startThread(holder);
    sleep(10ms);
    Job waiter = calling("probeNestStaticMutexes");
    const Address waiting = startThread(waiter, JOQ_SCHED_REALTIME, board.call("JOQ_thrGetMaxPri", JOQ_SCHED_REALTIME));
    sleep(10ms);
    EXPECT_EQ(waiter->entered, 1u);
    EXPECT_EQ(board.call("JOQ_thrDelete", waiting), 0);
    board.call("JOQ_thrDelete", holding);

    // The holder had the processor when its sleep ended, and the waiter took the mutex from it.
    ASSERT_EQ(holder->left, 1u);
    EXPECT_TRUE(waited(Duration(holder->leftNs - holder->enteredNs), 100ms));
    EXPECT_TRUE(waited(Duration(waiter->leftNs - holder->enteredNs), 100ms));
}

TEST_F(JoqWait, EarlyWakeUpsFromInterruptsAreKept)
{
    const Address wait = create("JOQ_kWaitCreate");
    const Address sem = create("JOQ_semCreate", 0);
    for (int i = 0; i < 2; ++i) {
        board.callInternal("probeJobInInterrupt", calling("JOQ_kWaitDone", wait).address);
        board.callInternal("probeJobInInterrupt", calling("JOQ_semPost", sem).address);
    }
    // A wait object is a flag, and a semaphore counts.
    EXPECT_GT(board.call("JOQ_kWaitPendTimeout", wait, 10), 0);
    EXPECT_EQ(board.call("JOQ_kWaitPendTimeout", wait, 10), JOQ_TIMED_OUT);
    EXPECT_EQ(board.call("JOQ_semPend", sem, JOQ_NO_WAIT), 0);
    EXPECT_EQ(board.call("JOQ_semPend", sem, JOQ_FOREVER), 0);
    EXPECT_EQ(board.call("JOQ_semPend", sem, JOQ_NO_WAIT), JOQ_TIMED_OUT);
    board.call("JOQ_kWaitDelete", wait);
    board.call("JOQ_semDelete", sem);
}

TEST_F(JoqWait, AWaitForAWordEndsWhenAnInterruptTakesItToZero)
{
    const Address word = kernelCopy(le32(2));
    Job waiter = calling("JOQ_wordWaitZero", word);
    const int lowest = board.call("JOQ_thrGetMinPri", JOQ_SCHED_REALTIME);
    const Address thread = startThread(waiter, JOQ_SCHED_REALTIME, lowest + 1);
    Job countDown = calling("probeCountDown", word);
    {
        // The interrupt wakes the waiter and this thread, which waits for it one real-time priority lower, so on the
        // one processor the waiter leaves before this thread is back, and before any ordinary thread that a wake
        // might be handed to. A time bound would also count the soft interrupts at the interrupt's end, which vary
        // with what earlier tests left the kernel to do.
        const RealTime below(lowest);
        for (int i = 0; i < 2; ++i) {
            sleep(10ms);
            EXPECT_EQ(waiter->left, 0u);
            board.callInternal("probeJobInInterrupt", countDown.address);
        }
        EXPECT_EQ(waiter->left, 1u);
    }
    board.call("JOQ_thrDelete", thread);
}

// No stop or signal ends it, and nothing else tells of a wait that lasts. The count that it gives is the one at the
// warning: a user that leaves without taking the word to 0 wakes nobody.
TEST_F(JoqWait, AWaitForAWordThatLastsSaysSoOnce)
{
    const Address word = kernelCopy(le32(3));
    Job waiter = calling("JOQ_wordWaitZero", word);
    const Address thread = startThread(waiter);
    sleep(20s);
    board.callInternal("probeCountDown", word);
    sleep(9s);
    EXPECT_FALSE(board.logged("has waited"));
    sleep(2s);
    EXPECT_TRUE(board.logged("joq: probeJob+"));
    EXPECT_TRUE(board.logged(" [joq_probe] has waited 30 s, and still for 2 users\n"));
    sleep(60s);
    EXPECT_EQ(board.logCount("has waited"), 1u);
    EXPECT_EQ(waiter->left, 0u);
    for (int i = 0; i < 2; ++i) {
        board.callInternal("probeCountDown", word);
    }
    EXPECT_TRUE(waitUntil([&] { return waiter->left == 1; }));
    board.call("JOQ_thrDelete", thread);
}

TEST_F(JoqWait, OnlyTheInterruptibleWaitEndsOnASignal)
{
    const Address wait = create("JOQ_kWaitCreate");
    const auto previous = std::signal(SIGUSR1, [](int) {});
    for (const auto &[name, expected] :
         {std::pair{"JOQ_kWaitPendTimeout", JOQ_TIMED_OUT}, {"JOQ_kWaitPendInterruptibleTimeout", -EINTR}}) {
        const std::jthread sender([waiter = pthread_self()] {
            std::this_thread::sleep_for(500ms);
            pthread_kill(waiter, SIGUSR1);
        });
        EXPECT_EQ(board.call(name, wait, 1000), expected);
    }
    std::signal(SIGUSR1, previous);
    board.call("JOQ_kWaitDelete", wait);
}

TEST_F(JoqWait, AQueueKeepsOrderCarriesZeroAndBlocksWhenFull)
{
    const Address queue = create("JOQ_queCreate", in(JOQ_QueParams{2}));
    for (const auto &[item, expected] : {std::pair{7, 0}, {0, 0}, {8, JOQ_TIMED_OUT}}) {
        EXPECT_EQ(board.callInternal("probeJobInInterrupt", calling("JOQ_quePut", queue, item).address), expected);
    }
    const Address writer = startThread(calling("JOQ_quePut", queue, 9, JOQ_FOREVER));
    sleep(10ms);
    EXPECT_EQ(board.call("JOQ_queGetCount", queue), 2);

    u32 item = 1;
    for (const u32 expected : {7, 0, 9}) {
        EXPECT_EQ(board.call("JOQ_queGet", queue, out(item), 1000), 0);
        EXPECT_EQ(item, expected);
    }
    EXPECT_EQ(board.call("JOQ_queGet", queue, out(item), 1000), JOQ_TIMED_OUT);
    board.call("JOQ_thrDelete", writer);
    board.call("JOQ_queDelete", queue);
}

TEST_F(JoqWaitRace, NoWakeUpIsLostBetweenProcessors)
{
    constexpr int kItems = 2000;
    const Address queue = create("JOQ_queCreate", in(JOQ_QueParams{1}));
    const Address writer = startThread(calling("probeStream", queue, kItems, 1));
    EXPECT_EQ(board.callInternal("probeStream", queue, kItems, 0), kItems);
    board.call("JOQ_thrDelete", writer);
    board.call("JOQ_queDelete", queue);
}

}  // namespace
}  // namespace rig
