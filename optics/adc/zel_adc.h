// The ADC class, as the module walk sees it.
#pragma once

namespace zel {

int ZEL_adcInit();
int ZEL_adcDeinit();

}  // namespace zel
