// The two memory devices, as the driver's entry and the misc device see them.
#pragma once

namespace zel {

int ZEL_cmemInit();
int ZEL_cmemDeinit();

int ZEL_DevVencMemInit();  // 0, also when the system has the device already; -1 or a negative errno
void ZEL_DevVencMemDeInit();

}  // namespace zel
