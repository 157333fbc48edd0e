// The default board's alarms: two contacts, two relays, one of each behind the microcontroller, and a mixed output.
#include <zel/alarm.h>

#include "tests/demo/demo.h"

namespace {

const demo::Fitting kAlarms([](rig::Board &board) {
    board.configure(zel::ModuleId::Alarm, ZEL_AlarmCfg{.inputPins = {0, 1, VEM_GPIO_NONE},
                                                       .outputPins = {2, 3, VEM_GPIO_NONE},
                                                       .alarmLevels = {1, 1},
                                                       .activeLevels = {1, 1}});
    board.configure<ZEL_AlarmExtendCfg>(
        zel::ModuleId::AlarmExtend,
        {{.alarmType = ZEL_ALARM_TYPE_MCU, .direction = ZEL_ALARM_INPUT, .mask = 4, .mcuBits = 1},
         {.alarmType = ZEL_ALARM_TYPE_MCU, .direction = ZEL_ALARM_OUTPUT, .mask = 4, .mcuBits = 4}});
    board.configure(zel::ModuleId::MixAlarm, ZEL_MutiAlarmCfg{.pins = {4, VEM_GPIO_NONE}, .activeLevels = {1}});
});

}  // namespace
