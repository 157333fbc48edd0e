// The power of the USB ports, as the module walk sees it.
#pragma once

#include <zel/usb_power.h>

namespace zel {

int ZEL_UsbDevInit();
int ZEL_UsbDevExit();

}  // namespace zel
