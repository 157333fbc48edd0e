// The heater class, as the module walk, the heater drivers and the IR lamps see it.
#pragma once

#include <zel/heat.h>

#include "lib/driver_state.h"

namespace zel {

// Each returns 0 or -1. The last three may be null. Releasing the state deletes the heater.
// Only the regulation steps exclude each other: commands can arrive during one.
struct HeatOps {
    int (*OpCreate)(DriverState &state, const ZEL_HeatCfg &record);
    int (*OpThrRun)(const DriverState &state);  // one regulation step
    int (*OpInfo)(const DriverState &state);
    int (*OpSet)(const DriverState &state, u32 value);
    int (*OpTransform)(const DriverState &state, const HeatTransformParam &param);
    int (*OpGetAutoCap)(const DriverState &state, HeatAutoCapParam &param);  // manualCaps: 1 with a port of its own
    int (*OpSetCurTemp)(const DriverState &state, const HeatCurTempParam &param);
    int (*OpSetDiskPower)(const DriverState &state, const HeatManuSetParam &param);
};

[[nodiscard]] int ZEL_heatRegister(u32 type, const HeatOps &ops);

// Turns every heater off, and suspends the regulation (1) or lets it go on (0). It sleeps. It does nothing while the
// class is not running, or when the record keeps the heaters out of this.
int ZEL_heatSetStatus(u32 needStop);

int ZEL_heatInit();
int ZEL_heatDeinit();
int ZEL_tempHeatInit();
int ZEL_tempHeatExit();
int ZEL_mcuHeatInit();
int ZEL_mcuHeatExit();

}  // namespace zel
