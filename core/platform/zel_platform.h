// The board's SPI and I2C buses, which come up before any chip on them.
#pragma once

#include <zel/platform.h>

namespace zel {

int ZEL_platInit();
int ZEL_platExit();

}  // namespace zel
