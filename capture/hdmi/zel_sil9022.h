// The SiI9022 HDMI transmitter, as the module walk sees it.
#pragma once

namespace zel {

int ZEL_sil9022Init();
int ZEL_sil9022Deinit();

}  // namespace zel
