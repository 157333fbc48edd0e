// Alarm inputs and outputs behind the auxiliary microcontroller.
#include <zel/mcu.h>

#include "board/alarm/zel_extendAlarm.h"
#include "lib/log.h"

namespace zel {
namespace {

constexpr u32 kMaxEntries = 32;

// The class is the only caller, and keeps its calls apart.
struct AlarmMcu {
    u32 count;
    std::array<const ZEL_AlarmExtendCfg *, kMaxEntries> entries;
};
constinit AlarmMcu gAlarmMcuObj{};

static_assert(sizeof(u32) == ZEL_MCU_ALARM_SIZE);

int ALARMMCU_open(const ZEL_AlarmExtendCfg &entry)
{
    if (entry.alarmType >= ZEL_ALARM_TYPE_NR) {
        ZEL_INFO("pAlarmItems->alarmType:ZEL_ALARM_TYPE_NR");
        return -1;
    }
    if (gAlarmMcuObj.count == kMaxEntries)
        return -1;
    gAlarmMcuObj.entries[gAlarmMcuObj.count++] = &entry;
    return 0;
}

int ALARMMCU_close()
{
    gAlarmMcuObj = {};
    return 0;
}

int ALARMMCU_get(u32 &inputs)
{
    u32 bits = 0;
    if (MCU_getAlarm(mutableBytesOf(bits).data()) != 0)
        return -1;

    inputs = 0;
    for (const ZEL_AlarmExtendCfg *entry : std::span(gAlarmMcuObj.entries).first(gAlarmMcuObj.count)) {
        if (entry->mcuInvert != 0)
            bits ^= entry->mcuBits;  // the later entries see them inverted too
        if ((bits & entry->mcuBits) == entry->mcuBits)
            inputs |= entry->mask;
    }
    return 0;
}

int ALARMMCU_set(u32 outputs, u32) { return MCU_setAlarm(bytesOf(outputs).data()) == 0 ? 0 : -1; }

int ALARMMCU_setPirThr(const AlarmPirThrParam &thresholds)
{
    return MCU_setAlarmPirThr(bytesOf(thresholds).data()) == 0 ? 0 : -1;
}

constexpr AlarmExtendOps kOps{
    .open = ALARMMCU_open,
    .close = ALARMMCU_close,
    .get = ALARMMCU_get,
    .set = ALARMMCU_set,
    .setPirThr = ALARMMCU_setPirThr,
};

}  // namespace

int ZEL_alarmMcuInit()
{
    gAlarmMcuObj = {};
    return ZEL_alarmRegister(ZEL_ALARM_TYPE_MCU, kOps) == 0 ? 0 : ZEL_FAIL("ZEL_alarmRegister failed !");
}

int ZEL_alarmMcuExit() { return 0; }

}  // namespace zel
