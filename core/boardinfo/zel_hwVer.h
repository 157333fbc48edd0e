// The board's hardware version, which the misc device reports.
#pragma once

namespace zel {

int ZEL_HwVerInit();
int ZEL_HwVerExit();

}  // namespace zel
