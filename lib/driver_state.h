// The state that a chip driver keeps for each of its devices, held by a class that does not know its type.
#pragma once

#include "lib/memory.h"

namespace zel {

class DriverState : Immovable {
public:
    constexpr DriverState() = default;
    ~DriverState() { release(); }

    // Null without memory.
    template <class T, class... Args>
    [[nodiscard]] T *create(Args &&...args)
    {
        release();
        Box<T> box;
        if (!box.create(std::forward<Args>(args)...))
            return nullptr;
        destroy_ = [](void *state) { destroyAndFree(static_cast<T *>(state)); };
        state_ = box.detach();
        return &as<T>();
    }

    void release()
    {
        if (state_)
            destroy_(std::exchange(state_, nullptr));
    }

    explicit operator bool() const { return state_ != nullptr; }

    // Only for the driver that created it.
    template <class T>
    [[nodiscard]] T &as() const
    {
        return *static_cast<T *>(state_);
    }

private:
    void *state_ = nullptr;
    void (*destroy_)(void *state) = nullptr;
};

template <auto Function>
struct OnState;

template <class T, class... Args, int (*Function)(T &, Args...)>
struct OnState<Function> {
    static int call(const DriverState &state, Args... args) { return state ? Function(state.as<T>(), args...) : -1; }
};

// For operation tables: onState<run> takes a DriverState where run() takes the driver's own type. Empty, it gives -1.
template <auto Function>
constexpr auto onState = OnState<Function>::call;

}  // namespace zel
