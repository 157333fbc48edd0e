/* What the serial ports and the UART bridge offer to other kernel modules. */
#include <linux/export.h>
#include <zel/com.h>
#include <zel/uart_bridge.h>

EXPORT_SYMBOL(ZEL_comSetChange);
EXPORT_SYMBOL_GPL(ZEL_getComPortCfg);
EXPORT_SYMBOL_GPL(I2C2UART_readGpioState);
EXPORT_SYMBOL_GPL(I2C2UART_readGpioChgState);
EXPORT_SYMBOL_GPL(I2C2UART_changeGpioState);
