// The firmware upgrade of the wireless microcontroller behind the serial link.
#pragma once

#include "mcu/uart/uart_link.h"

namespace zel {

// 0 when the microcontroller took the firmware file, or has its version already.
int MCUUART_UpgradeWireless(McuUartLink &link);

}  // namespace zel
