// The module walk, which starts and stops the modules that the board's configuration asks for.
#pragma once

namespace zel {

// No failure stops a walk. Each returns the OR of its steps' results.
int ZEL_subModuleInit();
int ZEL_subModuleDeinit();

}  // namespace zel
