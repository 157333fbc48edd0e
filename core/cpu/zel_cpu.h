// The SoC's silicon revision and identification.
#pragma once

namespace zel {

int ZEL_cpuInit();
int ZEL_cpuExit();

}  // namespace zel
