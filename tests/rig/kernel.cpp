// Kernel memory and stand-ins.
#include "tests/rig/kernel.h"

#include <algorithm>

#include "tests/rig/machine.h"

namespace rig {
namespace {

rig_memory range(Address address, ByteView bytes)
{
    return {address, reinterpret_cast<uintptr_t>(bytes.data()), bytes.size()};
}

// Makes a slot of one of the kernel's name tables the name's, unless it is another's.
bool claim(std::span<char, RIG_NAME_SIZE> slot, const std::string &name)
{
    // A slot is free while its first byte is zero. The copy leaves the slot's last byte alone, and
    // the zero there ends the text.
    if (slot[0] == '\0') {
        name.copy(slot.data(), slot.size() - 1);
    }
    return name == slot.data();
}

}  // namespace

Bytes peek(Address address, size_t length)
{
    Bytes bytes(length);
    const rig_memory request = range(address, bytes);
    Machine::get().control(RIG_PEEK, &request, "peek");
    return bytes;
}

std::string peekText(Address address)
{
    std::string text;
    // Each character is a request of its own, so nothing beyond the closing zero is read.
    while (const char character = peek<char>(address++)) {
        text += character;
    }
    return text;
}

void poke(Address address, ByteView data)
{
    const rig_memory request = range(address, data);
    Machine::get().control(RIG_POKE, &request, "poke");
}

Address kernelCopy(ByteView data)
{
    const Lock lock;
    rig_memory request = range(0, data);
    Machine::get().control(RIG_ALLOC, &request, "copy to the kernel");
    return Machine::get().wiring.kernelCopies.emplace_back(request.kernel);
}

void StandIn::returns(int result) const
{
    const Lock lock;
    // Takes the slot that has the name or the first free one, so the table fills from the front
    // without gaps. rig_record() relies on that: it stops at the first empty name.
    for (auto &slot : Machine::get().shared->state.results) {
        if (claim(slot.name, name)) {
            slot.value = result;
            return;
        }
    }
    throw std::length_error("no room for the result of " + name);
}

std::vector<Call> StandIn::calls() const
{
    const Lock lock;
    // A name that was never called gets an empty list here, so the result is empty rather than an
    // error.
    return Machine::get().wiring.calls[name];
}

void StandIn::clear() const
{
    const Lock lock;
    Machine::get().wiring.calls.erase(name);
}

Address StandIn::callback() const
{
    const Lock lock;
    rig_shared &shared = *Machine::get().shared;
    // The index ties the two tables together: the kernel function in callbacks[i] records its
    // calls under callback_names[i].
    for (size_t i = 0; i < RIG_CALLBACKS; ++i) {
        if (claim(shared.state.callback_names[i], name)) {
            return shared.callbacks[i];
        }
    }
    throw std::length_error("no callback left for " + name);
}

}  // namespace rig
