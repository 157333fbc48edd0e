// Inside the rig: the modules under /lib/modules, and their symbols.
#pragma once

#include <optional>
#include <string>

#include "tests/rig/kernel.h"

namespace rig {

int loadModule(const std::string &module, const std::string &parameters);  // 0 or the negative error

// The same, with the kernel's nth fault site on this thread failing: a slab or page allocation, or a copy from or to
// user space. `left` is how many sites the load fell short of the nth; 0 when it failed one.
struct FailingLoad {
    int result;
    u32 left;
};
FailingLoad loadModuleFailing(const std::string &module, const std::string &parameters, u32 nth);
int unloadModule(const std::string &module);
// A loaded module built with the kernel, not outside it as this project's are.
bool isTheKernels(const std::string &module);

// To be called after each load. It also keeps the milliseconds of a first look-up out of what a test measures.
void readSymbols(const std::string &module);

// The module must be loaded.
std::optional<Address> findSymbol(const std::string &module, const std::string &name);
bool exportsSymbol(const std::string &module, const std::string &name);
// The name of the function that holds the address, as the module's file has it.
std::optional<std::string> functionAt(const std::string &module, Address address);
// The same, with the address's offset from the function's start, which tells its call sites apart.
struct Frame {
    std::string function;
    Address offset;
};
std::optional<Frame> frameAt(const std::string &module, Address address);

}  // namespace rig
