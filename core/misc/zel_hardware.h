// What the misc device tells of the SoC and its memory. Each call returns 0 or -1.
#pragma once

#include <zel/misc.h>

namespace zel {

int ZEL_getReservedMemery(ZEL_MemLimitGetParams &window);
int ZEL_HD_GetInfo(HardwareInfo &info);  // into a zeroed record
int ZEL_HD_RegDump(const RegDumpRequest &request);

}  // namespace zel
