// The device record, as the driver's entry sees it.
#pragma once

namespace zel {

int ZEL_recordInit();
int ZEL_recordExit();

}  // namespace zel
