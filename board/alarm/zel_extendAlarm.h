// The class of alarms that lie behind other devices, as the module walk and its backends see it.
#pragma once

#include <zel/alarm.h>

#include "lib/types.h"

namespace zel {

// Each returns 0 for success, and any may be null. The class calls them one at a time.
struct AlarmExtendOps {
    int (*open)(const ZEL_AlarmExtendCfg &entry);  // for each entry of its type, which outlives the class
    int (*close)();
    int (*get)(u32 &inputs);
    int (*set)(u32 outputs, u32 request);  // its own bits of the request, and the whole of it
    int (*setPirThr)(const AlarmPirThrParam &thresholds);
};

[[nodiscard]] int ZEL_alarmRegister(u32 type, const AlarmExtendOps &ops);

int ALARM_extendSetState(const AlarmState &outputs);  // -1 on a board without extended alarms

int ZEL_extendAlarmInit();
int ZEL_extendAlarmExit();

int ZEL_alarmMcuInit();
int ZEL_alarmMcuExit();

}  // namespace zel
