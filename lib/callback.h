// What a thread, timer or interrupt runs.
#pragma once

#include <joq.h>

#include <type_traits>

namespace zel {

struct Callback {
    JOQ_Callback function = nullptr;
    void *argument = nullptr;

    void operator()() const { function(argument); }
};

// callback<poll>() runs poll().
template <void (*Function)()>
constexpr Callback callback()
{
    return {[](void *) { Function(); }, nullptr};
}

// callback<step>(motor) runs step(motor), and callback<&Motor::step>(motor) runs motor.step().
template <auto Function, class T>
constexpr Callback callback(T &object)
{
    const auto call = [](void *argument) {
        if constexpr (std::is_member_function_pointer_v<decltype(Function)>)
            (static_cast<T *>(argument)->*Function)();
        else
            Function(*static_cast<T *>(argument));
    };
    return {call, &object};
}

}  // namespace zel
