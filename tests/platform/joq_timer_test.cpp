// joq.ko: timers and work items.
#include "tests/platform/joq_fixture.h"

namespace rig {
namespace {

class JoqTimer : public JoqTest {
protected:
    Address timerFor(const Job &job, u32 mode, u32 periodMs)
    {
        return create("JOQ_timerCreate", in(JOQ_TimerParams{function(), job.pointer(), mode, periodMs}));
    }
    Address workFor(const Job &job, u32 mode = JOQ_WORK_NORMAL)
    {
        return create("JOQ_kWorkqueCreate", in(JOQ_KWorkqueParams{function(), job.pointer(), mode, {}}));
    }
    void makeCall(Job &job, const std::string &name, Address handle)
    {
        job.set(&ProbeJob::function, board.address(name));
        poke(job.address + offsetof(ProbeJob, arguments), le32(handle));
    }
};

using JoqTimerRace = JoqTimer;

TEST_F(JoqTimer, APeriodicTimerDoesNotDriftWhileAnotherCallbackSleeps)
{
    Job job({.delayMs = 3});
    Job sleeper({.delayMs = 8000});
    const Address timer = timerFor(job, JOQ_TIMER_PERIODIC, 7);
    const Address blocker = timerFor(sleeper, JOQ_TIMER_ONE_SHOT, 1);
    board.call("JOQ_timerStart", blocker);
    sleep(100ms);
    Job start = calling("JOQ_timerStart", timer);
    board.callInternal("probeJobInInterrupt", start.address);
    sleep(7003ms);
    board.call("JOQ_timerStop", timer);
    sleep(100ms);

    EXPECT_EQ(sleeper->left, 0u);
    EXPECT_GE(job->entered, 1000u);
    EXPECT_TRUE(near(Duration(job->enteredNs - start->enteredNs), job->entered * 7ms, 1ms));
    board.call("JOQ_timerDelete", timer);
    board.call("JOQ_timerDelete", blocker);
}

TEST_F(JoqTimer, StartBeginsThePeriodAnewAndStopEndsIt)
{
    Job job;
    const Address timer = timerFor(job, JOQ_TIMER_ONE_SHOT, 1000);
    const auto firesAfter = [&](Job start) {
        board.callInternal("probeJob", start.address);
        sleep(3s);
        return Duration(job->enteredNs - start->enteredNs);
    };
    board.call("JOQ_timerStart", timer);
    sleep(600ms);
    EXPECT_TRUE(near(firesAfter(calling("JOQ_timerStart", timer)), 1s));
    EXPECT_TRUE(near(firesAfter(calling("JOQ_timerStartIn", timer, 200)), 200ms));
    EXPECT_TRUE(near(firesAfter(calling("JOQ_timerStart", timer)), 200ms));
    board.call("JOQ_timerStart", timer);
    board.call("JOQ_timerStop", timer);
    sleep(1s);
    EXPECT_EQ(job->entered, 3u);
    board.call("JOQ_timerDelete", timer);
}

TEST_F(JoqTimer, ACallbackCanStopItsTimerThoughTheNextPeriodHasPassed)
{
    Job job({.delayMs = 25});
    const Address timer = timerFor(job, JOQ_TIMER_PERIODIC, 10);
    makeCall(job, "JOQ_timerStop", timer);
    board.call("JOQ_timerStart", timer);
    sleep(1s);
    EXPECT_EQ(job->entered, 1u);
    board.call("JOQ_timerDelete", timer);
}

TEST_F(JoqTimer, DeleteWaitsForACallbackThatStartsItselfAgain)
{
    for (const std::string kind : {"JOQ_timer", "JOQ_kWorkque"}) {
        Job job({.delayMs = 1000});
        const Address handle = kind == "JOQ_timer" ? timerFor(job, JOQ_TIMER_ONE_SHOT, 1) : workFor(job);
        makeCall(job, kind + "Start", handle);
        board.call(kind + "Start", handle);
        sleep(1500ms);
        EXPECT_EQ(board.call(kind + "Delete", handle), 0);
        EXPECT_EQ(job->left, 2u) << kind;
        sleep(3s);
        EXPECT_EQ(job->entered, 2u) << kind;
    }
}

TEST_F(JoqTimer, ACallbackCannotDeleteItsOwnTimerOrItem)
{
    for (const std::string kind : {"JOQ_timer", "JOQ_kWorkque"}) {
        Job job;
        const Address handle = kind == "JOQ_timer" ? timerFor(job, JOQ_TIMER_ONE_SHOT, 1) : workFor(job);
        makeCall(job, kind + "Delete", handle);
        board.call(kind + "Start", handle);
        ASSERT_TRUE(waitUntil([&] { return job->left == 1; }, 5s)) << kind;
        EXPECT_EQ(job->result, -EDEADLK) << kind;

        board.call(kind + "Start", handle);
        EXPECT_TRUE(waitUntil([&] { return job->left == 2; }, 5s)) << kind;
        EXPECT_EQ(board.call(kind + "Delete", handle), 0) << kind;
    }
}

TEST_F(JoqTimer, DeletingUnderALockThatAnotherCallbackTakesIsNoDeadlock)
{
    const Address mutex = create("JOQ_mutexCreate", 0);
    Job locker = calling("probeDeleteTimerUnder", mutex, 0);
    const Address first = timerFor(locker, JOQ_TIMER_ONE_SHOT, 1);
    const Address second = timerFor(Job({.delayMs = 1000}), JOQ_TIMER_ONE_SHOT, 1);
    board.call("JOQ_timerStart", first);
    board.call("JOQ_timerStart", second);
    sleep(100ms);
    EXPECT_EQ(locker->left, 1u);
    EXPECT_EQ(board.callInternal("probeDeleteTimerUnder", mutex, second), 0);
    board.call("JOQ_timerDelete", first);
    board.call("JOQ_mutexDelete", mutex);
}

TEST_F(JoqTimer, AWorkItemIsQueuedOnceAndNeverRunsTwiceAtOnce)
{
    Job job({.delayMs = 1000});
    const Address work = workFor(job, JOQ_WORK_URGENT);
    board.call("JOQ_kWorkqueDelayStart", work, 500);
    board.call("JOQ_kWorkqueDelayStart", work, 5000);
    sleep(400ms);
    EXPECT_EQ(job->entered, 0u);
    sleep(200ms);
    EXPECT_EQ(job->entered, 1u);

    for (int i = 0; i < 3; ++i) {
        board.callInternal("probeJobInInterrupt", calling("JOQ_kWorkqueStart", work).address);
    }
    EXPECT_EQ(job->entered, 1u);
    sleep(10s);
    EXPECT_EQ(job->left, 2u);
    EXPECT_LT(job->priority, 120);
    board.call("JOQ_kWorkqueDelete", work);
}

TEST_F(JoqTimer, AStartCutsAPendingDelayShort)
{
    for (const bool fromInterrupt : {false, true}) {
        Job job;
        const Address work = workFor(job);
        board.call("JOQ_kWorkqueDelayStart", work, 5000);
        sleep(100ms);
        Job start = calling("JOQ_kWorkqueStart", work);
        board.callInternal(fromInterrupt ? "probeJobInInterrupt" : "probeJob", start.address);
        sleep(100ms);
        EXPECT_EQ(job->entered, 1u) << fromInterrupt;
        EXPECT_LT(Duration(job->enteredNs - start->enteredNs), 20ms) << fromInterrupt;
        sleep(6s);
        EXPECT_EQ(job->entered, 1u) << fromInterrupt;
        board.call("JOQ_kWorkqueDelete", work);
    }
}

TEST_F(JoqTimerRace, NothingRunsAfterDelete)
{
    Job job;
    for (int round = 0; round < 100; ++round) {
        const Address timer = timerFor(job, JOQ_TIMER_ONE_SHOT, 0);
        makeCall(job, "JOQ_timerStart", timer);
        const u32 before = job->entered;
        board.call("JOQ_timerStart", timer);
        ASSERT_TRUE(waitUntil([&] { return job->entered > before; }, 60s));
        board.call("JOQ_timerDelete", timer);
        const u32 left = job->left;
        sleep(1ms);
        ASSERT_EQ(job->entered, left);
    }
}

}  // namespace
}  // namespace rig
