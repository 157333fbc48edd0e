// Inside the rig: system calls made safe.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>

#include "tests/rig/clock.h"

namespace rig {

// The result of a system call that has to work.
template <typename T>
T must(T result, std::string_view what)
{
    if (result < 0) {
        throw std::system_error(errno, std::generic_category(), std::string(what));
    }
    return result;
}

// The result as the kernel gave it.
inline int kernelResult(long result) { return result == -1 ? -errno : static_cast<int>(result); }

inline timespec toTimespec(Duration duration)
{
    return {static_cast<time_t>(duration / 1s), static_cast<long>((duration % 1s).count())};
}

class Descriptor {
public:
    Descriptor(int opened, std::string_view what) : fd(must(opened, what)) {}
    ~Descriptor() { ::close(fd); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    operator int() const { return fd; }  // NOLINT(google-explicit-constructor)

private:
    int fd;
};

// Lets go of the Lock, however often this thread holds it, around anything that may wait for a model.
class Unlocked {
public:
    Unlocked();
    ~Unlocked();
    Unlocked(const Unlocked &) = delete;
    Unlocked &operator=(const Unlocked &) = delete;

private:
    int depth;
};

// Marks the time in which this thread runs a model, which must keep the Lock throughout.
class InModel {
public:
    InModel();
    ~InModel();
    InModel(const InModel &) = delete;
    InModel &operator=(const InModel &) = delete;
};

}  // namespace rig
