// The temperature class, as the module walk and the sensor drivers see it.
#pragma once

#include <zel/temp.h>

#include "lib/driver_state.h"

namespace zel {

// Each returns 0 or -1, and the class calls them one at a time. Releasing the state closes the sensor.
struct TempOps {
    int (*open)(DriverState &state, const TempBusFields &at);  // null when there is nothing to open
    int (*readTemp)(const DriverState &state, TempValue &value);
    int (*readHumidity)(const DriverState &state, TempValue &value);  // may be null
    bool floored;  // the degrees are rounded down, and the fraction counts ten-thousandths upwards from there
};

[[nodiscard]] int ZEL_tempRegister(u32 sensorId, const TempOps &ops);

int ZEL_tempInit();
int ZEL_tempExit();
int ZEL_tmp75Init();
int ZEL_tmp75Exit();
int ZEL_tmp431Init();
int ZEL_tmp431Exit();
int ZEL_tmp468Init();
int ZEL_tmp468Exit();
int ZEL_tmpMcuInit();
int ZEL_tmpMcuExit();

}  // namespace zel
