// The static state of a module, alive from its Init to its Exit.
#pragma once

#include <joq.h>

#include <atomic>
#include <new>

#include "lib/types.h"

namespace zel {

// Holds a T without a global constructor or destructor.
//
// The module's own code, and the devices, proc files, threads and interrupts that T owns, reach it by `->`: they cannot
// outlive it. Anybody else may call before the Init, after a failed one or during the Exit, and goes through use().
template <class T>
class ModuleState : Immovable {
public:
    // An Init in progress. Leaving it without commit() destroys what was set up, in reverse order.
    class [[nodiscard]] Start : Immovable {
    public:
        explicit Start(ModuleState &state) : state_(state) {}
        ~Start()
        {
            if (!committed_)
                state_.reset();
        }

        T *operator->() const { return &*state_; }
        T &operator*() const { return *state_; }

        // Keeps the state and lets other modules in. Returns 0, the Init's result.
        int commit()
        {
            committed_ = true;
            state_.users_.fetch_or(kRunning);
            return 0;
        }

    private:
        ModuleState &state_;
        bool committed_ = false;
    };

    // Keeps the state alive for one call from outside. False when the module is not running.
    class [[nodiscard]] Use : Immovable {
    public:
        explicit Use(ModuleState &state)
            : state_(state), running_((state.users_.fetch_add(1, std::memory_order_acquire) & kRunning) != 0)
        {}
        ~Use()
        {
            if (state_.users_.fetch_sub(1, std::memory_order_release) == 1)  // the last, and close() may wait
                JOQ_wordWake(state_.usersWord());
        }

        explicit operator bool() const { return running_; }
        T *operator->() const { return &*state_; }
        T &operator*() const { return *state_; }

    private:
        ModuleState &state_;
        bool running_;
    };

    template <class... Args>
    Start start(Args &&...args)
    {
        reset();
        new (storage_) T{std::forward<Args>(args)...};
        exists_ = true;
        return Start(*this);
    }

    // In any context. A caller from outside zel.ko must hold a reference to zel.ko for the whole call, as a user of
    // an export does by the loader: the Exit waits for the call to leave the state, not the module's code.
    Use use() { return Use(*this); }

    // Turns other modules away and waits for those inside. The state itself stays.
    void close()
    {
        users_.fetch_and(~kRunning);
        JOQ_wordWaitZero(usersWord());
    }

    // Safe on a state that never started.
    void reset()
    {
        if (!exists_)
            return;
        close();
        (**this).~T();
        exists_ = false;
    }

    explicit operator bool() const { return exists_; }
    T &operator*() { return *std::launder(reinterpret_cast<T *>(storage_)); }
    T *operator->() { return &**this; }

private:
    static constexpr u32 kRunning = 1U << 31;
    static_assert(sizeof(std::atomic<u32>) == sizeof(u32) && std::atomic<u32>::is_always_lock_free);

    const u32 *usersWord() const { return reinterpret_cast<const u32 *>(&users_); }

    alignas(T) u8 storage_[sizeof(T)]{};
    bool exists_ = false;
    std::atomic<u32> users_{0};  // kRunning, and below it the number of calls from outside
};

}  // namespace zel
