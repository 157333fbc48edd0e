// Meeting the driver from the kernel's side: arguments for Board::call(), kernel memory, and stand-ins.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/rig/bytes.h"
#include "tests/rig/clock.h"

namespace rig {

using Address = u32;  // in the kernel

// One word for a kernel function: a number, an enumerator, nullptr, a text, in(object) or out(object).
// Buffers are kernel allocations of exactly the object's size, so an overrun is caught.
struct Argument {
    // NOLINTBEGIN(google-explicit-constructor)
    template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T> Argument(T number) : word(static_cast<u32>(number)) {}
    Argument(std::nullptr_t) {}
    Argument(const char *text) : memory(std::as_bytes(std::span(text, std::strlen(text) + 1))) {}
    Argument(const std::string &text) : Argument(text.c_str()) {}
    // NOLINTEND(google-explicit-constructor)
    Argument(std::span<const std::byte> memory, bool copyBack) : memory(memory), copyBack(copyBack) {}

    u32 word = 0;
    std::span<const std::byte> memory;
    bool copyBack = false;
};

// A pointer to a kernel copy of a record, or of the elements of a Bytes, vector or array.
template <typename T>
Argument in(const T &object)
{
    return {memoryOf(object), false};
}

// The same, and copied back after the call.
template <typename T>
Argument out(T &object)
{
    static_assert(!std::is_const_v<T>);
    return {memoryOf(object), true};
}

// A pointer into the test's own memory, for a function that copies from or to user space.
inline Argument user(const volatile void *pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// Kernel memory. Peeking at an address that is not mapped throws.
Bytes peek(Address address, size_t length);
template <typename T>
T peek(Address address)
{
    return peek(address, sizeof(T)).template as<T>();
}
std::string peekText(Address address);
void poke(Address address, ByteView data);
Address kernelCopy(ByteView data);  // lives until the test ends; for pointers inside records

struct Call {
    Time time;
    std::array<u32, 4> args;  // 0 beyond those that the function has
};

// A function of a stand-in module (tests/rig/kernel/rig.h tells how to write one), known by its name:
//     StandIn("LOG_getCrashFlag").returns(4);
//     EXPECT_EQ(StandIn("LOG_setCrashFlag").calls().at(0).args[0], 6u);
class StandIn {
public:
    explicit StandIn(std::string name) : name(std::move(name)) {}

    void returns(int result) const;  // 0 until then
    [[nodiscard]] std::vector<Call> calls() const;
    [[nodiscard]] size_t count() const { return calls().size(); }
    void clear() const;

    // A kernel function that acts as this stand-in, to give to the driver as a callback. Any name serves; a test
    // can have eight.
    [[nodiscard]] Address callback() const;

private:
    std::string name;
};

}  // namespace rig
