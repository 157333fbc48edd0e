// A function or variable of another kernel module, which may be absent.
#pragma once

#include <joq.h>

#include "lib/types.h"

namespace zel {

// While it is held, the module that exports it cannot unload. T is the symbol's type, such as int(u32).
template <class T>
class OutsideSymbol : Immovable {
public:
    constexpr OutsideSymbol() = default;
    explicit OutsideSymbol(const char *name) { find(name); }
    ~OutsideSymbol() { release(); }

    bool find(const char *name)
    {
        release();
        name_ = name;
        symbol_ = reinterpret_cast<T *>(JOQ_symbolGet(name));
        return symbol_ != nullptr;
    }

    void release()
    {
        if (std::exchange(symbol_, nullptr))
            JOQ_symbolPut(name_);
    }

    explicit operator bool() const { return symbol_ != nullptr; }
    [[nodiscard]] T *get() const { return symbol_; }
    T &operator*() const { return *symbol_; }
    auto operator()(auto... arguments) const { return symbol_(arguments...); }

private:
    const char *name_ = nullptr;
    T *symbol_ = nullptr;
};

}  // namespace zel
