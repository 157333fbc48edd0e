// Alarm inputs and outputs on GPIO pins, merged with the extended ones.
#pragma once

#include <zel/alarm.h>

namespace zel {

int ZEL_alarmInit();
int ZEL_alarmExit();

// These return 0 at any time. A board may have either kind of alarm without the other.

// Every input that has been in alarm since the last call, as far as the samples reach back.
int ALARM_getState(AlarmState &inputs);
int ALARM_setState(const AlarmState &outputs);
int ALARM_setPirThr(const AlarmPirThrParam &thresholds);

int ZEL_mixAlarmInit();
int ZEL_mixAlarmExit();

}  // namespace zel
