// The microcontroller class, as the module walk and the driver's other modules see it.
//
// <zel/mcu.h> has the exported MCU_ functions, and mcu_link.h what a link to a microcontroller needs.
#pragma once

#include <zel/mcu.h>

#include "lib/types.h"

namespace zel {

int ZEL_mcuInit();  // after the links' Inits
int ZEL_mcuStop();  // before the links' Exits: from here on nobody gets through to a link
int ZEL_mcuDeinit();

// The descriptors before the end mark, of which there may be none. Nothing, and a log line, when the record is absent
// or its switch ports are out of range.
using McuDescriptors = std::span<const McuInterfaceCfg>;
[[nodiscard]] std::optional<McuDescriptors> ZEL_mcuGetCfg();

// As the exported functions, for the driver only.
int MCU_heaterOpen(u32 channel);
int MCU_heaterClose(u32 channel);
// These two have nothing to do on a board without a microcontroller, and give 0 while the class is not running.
int MCU_syncMcu();
int MCU_icCardSetEncrpt(u32 flag);

}  // namespace zel
