// The base of every owner of a platform handle.
#pragma once

#include "lib/types.h"

namespace zel {

// Empty until its class creates the handle; Delete runs when it is released, replaced or destroyed.
template <class T, auto Delete>
class Handle {
public:
    constexpr Handle() = default;
    Handle(Handle &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ~Handle() { release(); }

    Handle &operator=(Handle &&other) noexcept
    {
        if (this != &other) {
            release();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }

    explicit operator bool() const { return handle_ != nullptr; }
    [[nodiscard]] T *get() const { return handle_; }
    // Gives the handle up without deleting it, for another owner to take.
    [[nodiscard]] T *detach() { return std::exchange(handle_, nullptr); }

    // False when the platform refused; the owner is empty afterwards either way.
    bool release()
    {
        if (!handle_)
            return true;
        // Cleared last: a callback that the deletion waits for may still use this owner.
        bool deleted = true;
        if constexpr (std::is_void_v<decltype(Delete(handle_))>)
            Delete(handle_);
        else
            deleted = Delete(handle_) == 0;
        handle_ = nullptr;
        return deleted;
    }

protected:
    // Where a create call stores the new handle.
    T **slot()
    {
        release();
        return &handle_;
    }

private:
    T *handle_ = nullptr;
};

}  // namespace zel
