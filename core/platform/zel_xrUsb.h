// The pins of a USB serial bridge, whose driver is another kernel module and may be absent.
#pragma once

namespace zel {

// From the one to the other, the bridge's driver cannot unload.
int ZEL_xrUsbInit();
int ZEL_xrUsbExit();

}  // namespace zel
