// sensor.bin and sensorExt.bin. docs/interfaces/sensors.md has their format.
#pragma once

#include "core/cfg/cfg_store.h"

namespace zel {

// Each record enters the store whole or not at all, and the store frees it with its others.
int ZEL_binSenDrvInfoInit(CfgStore &store);
int ZEL_binSenDrvExtInfoInit(CfgStore &store);

}  // namespace zel
