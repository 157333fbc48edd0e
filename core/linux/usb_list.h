/* /proc/bus/usb/devices, where applications look for the attached USB devices. */
#ifndef ZEL_USB_LIST_H
#define ZEL_USB_LIST_H

#include <platform_types.h>

C_DECLS_BEGIN

/* 0, also when the kernel has that directory itself and nothing is created; or a negative errno. */
int ZEL_UsbdevProcInit(void);
void ZEL_UsbdevProcDeinit(void);

C_DECLS_END

#endif
