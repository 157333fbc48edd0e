// The flash's lines, which the SoC and the FPGA take turns to drive.
#pragma once

#include <zel/flash.h>

#include "lib/gpio.h"

namespace zel {

// They belong to the bus and to the FPGA, so none is claimed. Any may be absent.
struct FlashPins {
    Gpio clock;
    Gpio dataIn;
    Gpio dataOut;
    Gpio chipSelect;
    Gpio fpgaControl;
    Gpio fpgaProgram;
};

[[nodiscard]] FlashPins findFlashPins(const ZEL_FlashCfg &cfg);

void ZEL_spiFlashSpecialProcessUnnormal(const FlashPins &pins);  // an update begins: the SoC takes the flash
void ZEL_spiFlashSpecialProcessNormal(const FlashPins &pins);    // it ends: the FPGA gets the flash back
void reprogramFpga(const FlashPins &pins);

}  // namespace zel
