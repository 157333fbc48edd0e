// Pins that the misc device reads and drives by their purpose.
#pragma once

namespace zel {

int ZEL_GpioStateInit();
int ZEL_GpioStateExit();

}  // namespace zel
