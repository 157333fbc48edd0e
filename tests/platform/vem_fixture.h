// What the tests of vem.ko share.
#pragma once

#include <vem.h>

#include "tests/rig/rig.h"

namespace rig {

// Turns rig addresses into pointers for the module's records and manages the handles that tests
// create. create() returns a handle or throws, own() also queues its deleter, and TearDown() runs
// the queue after the test body, expecting 0 from each call.
template <typename T>
T kernelPointer(Address address)
{
    return reinterpret_cast<T>(address);
}  // NOLINT(performance-no-int-to-ptr)

class VemTest : public BoardTest {
protected:
    // A handle that the test deletes.
    template <typename... Args>
    Address create(const std::string &function, const Args &...args)
    {
        Address handle = 0;
        if (board.call(function, args..., out(handle)) != 0)
            throw std::runtime_error(function + " failed");
        return handle;
    }

    // A handle that lasts until the test ends.
    template <typename... Args>
    Address own(const std::string &function, const std::string &deleter, const Args &...args)
    {
        const Address handle = create(function, args...);
        atEnd(deleter, handle);
        return handle;
    }

    template <typename... Args>
    bool refuses(const std::string &function, const Args &...args)
    {
        // Starting at 0 lets the check catch a call that fails yet hands out a handle.
        Address handle = 0;
        return board.call(function, args..., out(handle)) < 0 && handle == 0;
    }

    // Inserting at the front makes TearDown() undo things newest first, so a device goes before
    // its bus.
    void atEnd(const std::string &function, u32 argument) { lastCalls.emplace(lastCalls.begin(), function, argument); }

    void TearDown() override
    {
        for (const auto &[function, argument] : lastCalls)
            EXPECT_EQ(board.call(function, argument), 0) << function;
    }

private:
    std::vector<std::pair<std::string, u32>> lastCalls;
};

}  // namespace rig
