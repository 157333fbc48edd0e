// Inside the rig: the modules under /lib/modules, and their symbols.
#pragma once

#include <optional>
#include <string>

#include "tests/rig/kernel.h"

namespace rig {

int loadModule(const std::string &module, const std::string &parameters);  // 0 or the negative error
int unloadModule(const std::string &module);

// To be called after each load. It also keeps the milliseconds of a first look-up out of what a test measures.
void readSymbols(const std::string &module);

// The module must be loaded.
std::optional<Address> findSymbol(const std::string &module, const std::string &name);
bool exportsSymbol(const std::string &module, const std::string &name);

}  // namespace rig
