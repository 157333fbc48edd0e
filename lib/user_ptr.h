// Memory of the calling process, which can only be copied to and from.
#pragma once

#include <joq.h>

#include "lib/log.h"
#include "lib/types.h"

namespace zel {

class UserPtr {
public:
    constexpr explicit UserPtr(uintptr_t address) : address_(address) {}

    [[nodiscard]] bool isNull() const { return address_ == 0; }
    // For the commands whose argument is a number and no address.
    [[nodiscard]] u32 value() const { return address_; }
    UserPtr operator+(u32 bytes) const { return UserPtr(address_ + bytes); }

    // A failed read may have overwritten its destination.
    [[nodiscard]] bool readBytes(MutableBytes to) const
    {
        return JOQ_memCopyFromUser(to.data(), address_, to.size()) == 0;
    }
    [[nodiscard]] bool writeBytes(Bytes from) const
    {
        return JOQ_memCopyToUser(address_, from.data(), from.size()) == 0;
    }

    [[nodiscard]] bool read(Record auto &record) const { return readBytes(mutableBytesOf(record)); }
    [[nodiscard]] bool write(const Record auto &record) const { return writeBytes(bytesOf(record)); }

private:
    uintptr_t address_;
};

// How a device words a failed copy.
struct CopyErrors {
    const char *fromUser;
    const char *toUser;
};

// The argument of an ioctl: copies as UserPtr does, and logs a failure under the name of the function that made it.
class IoctlArg {
public:
    IoctlArg(UserPtr address, const CopyErrors &errors, Site site = {})
        : address_(address), errors_(errors), site_(site)
    {}

    // A further buffer, named by the request.
    [[nodiscard]] IoctlArg at(uintptr_t address) const { return {UserPtr(address), errors_, site_}; }
    [[nodiscard]] UserPtr address() const { return address_; }
    IoctlArg operator+(u32 bytes) const { return {address_ + bytes, errors_, site_}; }

    [[nodiscard]] bool readBytes(MutableBytes to) const { return address_.readBytes(to) || fail(errors_.fromUser); }
    [[nodiscard]] bool writeBytes(Bytes from) const { return address_.writeBytes(from) || fail(errors_.toUser); }
    [[nodiscard]] bool read(Record auto &record) const { return readBytes(mutableBytesOf(record)); }

    // These return the ioctl's result: -1 for a failed copy, else 0 or what the handler returned.

    [[nodiscard]] int reply(const Record auto &record) const { return writeBytes(bytesOf(record)) ? 0 : -1; }

    // Copies a T in and calls handler(T &).
    template <Record T>
    [[nodiscard]] int in(auto &&handler) const
    {
        T request;
        return read(request) ? handler(request) : -1;
    }

    // Calls handler(T &) on a zeroed T, and copies that out when it returns 0.
    template <Record T>
    [[nodiscard]] int out(auto &&handler) const
    {
        T answer;
        __builtin_memset(static_cast<void *>(&answer), 0, sizeof(T));  // the padding too
        const int result = handler(answer);
        return result == 0 ? reply(answer) : result;
    }

    // Copies a T in, calls handler(T &), and copies it back when that returns 0.
    template <Record T>
    [[nodiscard]] int inOut(auto &&handler) const
    {
        T request;
        const int result = read(request) ? handler(request) : -1;
        return result == 0 ? reply(request) : result;
    }

private:
    bool fail(const char *error) const
    {
        ZEL_ERROR_AT(site_, "%s", error);
        return false;
    }

    UserPtr address_;
    const CopyErrors &errors_;
    Site site_;
};

}  // namespace zel
