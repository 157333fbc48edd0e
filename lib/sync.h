// Owners of locks, semaphores, wait objects and queues.
#pragma once

#include <joq.h>

#include <atomic>
#include <cstring>

#include "lib/handle.h"

namespace zel {

class Mutex : public Handle<JOQ_Mutex, JOQ_mutexDelete> {
public:
    [[nodiscard]] bool create() { return JOQ_mutexCreate(0, slot()) == 0; }
    void lock() const { JOQ_mutexLock(get()); }
    void unlock() const { JOQ_mutexUnlock(get()); }
};

// A mutex that needs no create(), for state that is used before any Init. It belongs in static storage, a global or
// the state of a ModuleState, and its name is that of its lock class: `constinit StaticMutex gDiskMutex{"heat disk"};`
class StaticMutex : Immovable {
public:
    explicit constexpr StaticMutex(const char *name) : mutex_{.name = name} {}

    void lock() const { JOQ_staticMutexLock(&mutex_); }
    void unlock() const { JOQ_staticMutexUnlock(&mutex_); }

private:
    mutable JOQ_StaticMutex mutex_;
};

// Masks interrupts while it is held.
class Spinlock : public Handle<JOQ_Spinlock, JOQ_spinlockDelete> {
public:
    [[nodiscard]] bool create() { return JOQ_spinlockCreate(0, slot()) == 0; }
    void lock() const { JOQ_spinLock(get()); }
    void unlock() const { JOQ_spinUnlock(get()); }
};

// Holds a mutex or a spinlock to the end of the scope: `const Lock lock(state.mutex);`
template <class Lockable>
class [[nodiscard]] Lock : Immovable {
public:
    explicit Lock(const Lockable &lockable) : lockable_(lockable) { lockable_.lock(); }
    ~Lock() { lockable_.unlock(); }

private:
    const Lockable &lockable_;
};

// The waits below also end, without success, when their thread is asked to stop.

class Semaphore : public Handle<JOQ_Sem, JOQ_semDelete> {
public:
    [[nodiscard]] bool create(u32 count = 0) { return JOQ_semCreate(count, slot()) == 0; }
    [[nodiscard]] bool take(u32 timeoutMs = JOQ_FOREVER) const { return JOQ_semPend(get(), timeoutMs) == 0; }
    void post() const { JOQ_semPost(get()); }
};

enum class WaitResult { Woken, TimedOut, Interrupted };

// A wake-up is kept until one wait takes it.
class WaitObject : public Handle<JOQ_KWait, JOQ_kWaitDelete> {
public:
    [[nodiscard]] bool create() { return JOQ_kWaitCreate(slot()) == 0; }
    void wake() const { JOQ_kWaitDone(get()); }
    void forgetWakeUp() const { JOQ_kWaitPendTimeout(get(), JOQ_NO_WAIT); }

    [[nodiscard]] WaitResult wait() const { return resultOf(JOQ_kWaitPend(get())); }
    [[nodiscard]] WaitResult wait(u32 timeoutMs) const { return resultOf(JOQ_kWaitPendTimeout(get(), timeoutMs)); }
    [[nodiscard]] WaitResult waitInterruptible(u32 timeoutMs) const
    {
        return resultOf(JOQ_kWaitPendInterruptibleTimeout(get(), timeoutMs));
    }

private:
    static WaitResult resultOf(int result)
    {
        if (result > 0)
            return WaitResult::Woken;
        return result == JOQ_TIMED_OUT ? WaitResult::TimedOut : WaitResult::Interrupted;
    }
};

// A queue of pointers or of values of up to one word.
template <class T>
class Queue : public Handle<JOQ_Queue, JOQ_queDelete> {
    static constexpr u32 kItemSize = sizeof(T);  // NOLINT(bugprone-sizeof-expression): an item may be a pointer
    static_assert(std::is_trivially_copyable_v<T> && kItemSize <= sizeof(uintptr_t));

public:
    [[nodiscard]] bool create(u16 depth)
    {
        const JOQ_QueParams params{.depth = depth};
        return JOQ_queCreate(&params, slot()) == 0;
    }

    [[nodiscard]] bool put(T item, u32 timeoutMs = JOQ_NO_WAIT) const
    {
        uintptr_t word = 0;
        std::memcpy(&word, &item, kItemSize);
        return JOQ_quePut(get(), word, timeoutMs) == 0;
    }

    [[nodiscard]] std::optional<T> take(u32 timeoutMs = JOQ_NO_WAIT) const
    {
        T item;
        if (take(item, timeoutMs) != 0)
            return std::nullopt;
        return item;
    }
    // The same, but for a caller that needs the error: JOQ_TIMED_OUT, or another when the wait was ended.
    [[nodiscard]] int take(T &item, u32 timeoutMs) const
    {
        uintptr_t word = 0;
        const int result = JOQ_queGet(get(), &word, timeoutMs);
        if (result == 0)
            std::memcpy(&item, &word, kItemSize);
        return result;
    }

    [[nodiscard]] u32 count() const { return JOQ_queGetCount(get()); }
};

}  // namespace zel
