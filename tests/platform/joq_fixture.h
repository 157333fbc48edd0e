// What the tests of joq.ko and yatrun.ko share.
#pragma once

#include <joq.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/modules/joq_probe.h"
#include "tests/rig/rig.h"

namespace rig {

// A record in kernel memory: job->left reads a field as it is now.
template <typename T>
class Shared {
public:
    // The value is copied once; later changes on either side are seen only through the members
    // below.
    explicit Shared(const T &value = {}) : address(kernelCopy(bytesOf(value))) {}

    // Fetches the whole record on each use into the one local copy, so a loop that waits on a
    // field sees it change.
    const T *operator->() { return &(copy = peek<T>(address)); }
    template <typename Field>
    void set(Field T::*field, std::type_identity_t<Field> value)
    {
        // The local copy serves only to work out the field's offset. Just that field is written,
        // so what the kernel changes in the others meanwhile is not overwritten.
        const auto offset = reinterpret_cast<const u8 *>(&(copy.*field)) - reinterpret_cast<const u8 *>(&copy);
        poke(address + offset, bytesOf(value));
    }
    template <typename Pointer = void *>
    [[nodiscard]] Pointer pointer() const
    {
        return std::bit_cast<Pointer>(address);
    }

    const Address address;

private:
    T copy{};
};

using Job = Shared<ProbeJob>;

// Provides the probe module before the members of a derived fixture are initialized, as those
// already call into it.
class JoqTest : public BoardTest {
protected:
    JoqTest() { board.provide("joq_probe"); }

    // Calls a function whose last argument receives a handle.
    template <typename... Args>
    Address create(const std::string &function, const Args &...args)
    {
        Address handle = 0;
        // Throws because fixtures call this from member initializers, where an ASSERT can't stop
        // the test.
        if (const int result = board.callInternal(function, args..., out(handle)); result != 0) {
            throw std::runtime_error(function + " gave " + std::to_string(result));
        }
        return handle;
    }

    template <typename Pointer = JOQ_Callback>
    Pointer function(const std::string &name = "probeJob")
    {
        return std::bit_cast<Pointer>(board.address(name));
    }

    Job calling(const std::string &name, u32 first = 0, u32 second = 0, u32 third = 0)
    {
        return Job({.function = board.address(name), .arguments = {first, second, third}});
    }

    Address startThread(const Job &job, u32 schedClass = JOQ_SCHED_NORMAL, int priority = 0)
    {
        // The thread runs probeJob with the job's kernel address as its argument, so the job must
        // outlive the thread.
        return create("JOQ_thrCreate", in(JOQ_ThrParams{nullptr, function(), job.pointer(), schedClass, priority}));
    }

    static Duration timed(const std::function<void()> &action)
    {
        const Time start = now();
        action();
        return now() - start;
    }

    // Whether the check holds in a child process that has given up root.
    static bool holdsForAnotherUser(const std::function<bool()> &check)
    {
        const pid_t child = fork();
        if (child == 0) {
            // Giving up root can't be undone, hence the child. It leaves through _exit so that the
            // parent's destructors and exit handlers do not run twice.
            _exit(setuid(1000) == 0 && check() ? 0 : 1);
        }
        // Stays nonzero if the wait fails, which then counts as the check not holding.
        int status = -1;
        waitpid(child, &status, 0);
        return status == 0;
    }
};

}  // namespace rig
