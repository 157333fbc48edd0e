// The alarm module: contacts and relays on GPIO pins, and the way to the extended alarms.
#include "board/alarm/zel_alarm.h"

#include <zel/board_info.h>

#include "board/alarm/alarm_inputs.h"
#include "board/alarm/zel_extendAlarm.h"
#include "core/cfg/zel_cfg.h"
#include "lib/file.h"
#include "lib/module_state.h"

namespace zel {
namespace {

struct AlarmModule {
    const ZEL_AlarmCfg &cfg;
    AlarmPins outputs;
    AlarmPins mirrors;
    AlarmInputs inputs{cfg};
    AlarmEdgeLog edgeLog;
};

constinit ModuleState<AlarmModule> gAlarmObj;

bool lastInputIsReserved(Site site)
{
    const auto *faceBoard = cfgRecord<ZEL_FaceBoardCfg>(ModuleId::FaceBoard);
    if (!faceBoard) {
        ZEL_WARN_AT(site, "Fail to get  Faceboard cfg init params!");
        return false;
    }
    return faceBoard->mode != ZEL_FACE_BOARD_COUNTS_FROM_HWID && faceBoard->lastAlarmInReserved != 0;
}

int setUp(AlarmModule &alarm, Site site = {})
{
    const ZEL_AlarmCfg &cfg = alarm.cfg;
    const bool lastIsReserved = lastInputIsReserved(site);
    const auto switchOff = [&](const Gpio &pin, u32 output) { pin.setActive(false, cfg.activeLevels[output]); };
    if (alarm.inputs.pins.claim(cfg.inputPins, VEM_GPIO_INPUT, site) != 0 ||
        alarm.outputs.claim(cfg.outputPins, VEM_GPIO_OUTPUT, switchOff, site) != 0)
        return -1;
    if (cfg.mirrorEnable != 0) {
        ZEL_INFO("alarmOutLinkEn!");
        if (alarm.mirrors.claim(cfg.mirrorPins, VEM_GPIO_OUTPUT, site) != 0)
            return -1;
    }
    if (alarm.inputs.startSampling(lastIsReserved, site) != 0)
        return -1;
    return fileExists(ZEL_ALARM_EDGE_LOG_FILE) ? alarm.edgeLog.start(alarm.inputs.pins, site) : 0;
}

// An output without a mask uses up a bit, and so moves the request under the masks of those after it.
void setOutputs(const AlarmModule &alarm, u32 request)
{
    for (u32 output = 0; output < alarm.outputs.size(); ++output) {
        const u32 mask = alarm.cfg.outputMasks[output];
        const bool active = (request & (mask != 0 ? mask : 1)) != 0;
        if (mask == 0)
            request >>= 1;

        alarm.outputs[output].setActive(active, alarm.cfg.activeLevels[output]);
        if (output < alarm.mirrors.size())
            alarm.mirrors[output].setActive(active, alarm.cfg.activeLevels[output]);
    }
}

}  // namespace

int ALARM_getState(AlarmState &inputs)
{
    inputs.mask = 0;
    if (const auto alarm = gAlarmObj.use())
        inputs.mask = alarm->inputs.read();
    if (AlarmState extended{}; ALARM_extendGetState(&extended) == 0)
        inputs.mask |= extended.mask;
    return 0;
}

int ALARM_setState(const AlarmState &outputs)
{
    if (const auto alarm = gAlarmObj.use())
        setOutputs(*alarm, outputs.mask);
    ALARM_extendSetState(outputs);
    return 0;
}

int ALARM_setPirThr(const AlarmPirThrParam &thresholds)
{
    ALARM_extendSetPirThr(&thresholds);
    return 0;
}

int ZEL_alarmInit()
{
    const auto *cfg = cfgRecord<ZEL_AlarmCfg>(ModuleId::Alarm);
    if (!cfg) {
        ZEL_BARE_WARN("Get alarm cfg failed !");
        return 0;
    }

    // What was set up before a failure goes on working.
    auto alarm = gAlarmObj.start(*cfg);
    const int result = setUp(*alarm);
    alarm.commit();
    return result;
}

int ZEL_alarmExit()
{
    if (!gAlarmObj)
        return 0;
    gAlarmObj.close();
    gAlarmObj->edgeLog.stop();
    const bool stopped = gAlarmObj->inputs.stopSampling();

    int result = 0;
    if (!gAlarmObj->inputs.pins.release())
        result = ZEL_FAIL("alarmExit gpioIn failed !");
    if (!gAlarmObj->outputs.release())
        result = ZEL_FAIL("alarmExit gpioOut failed !");
    if (!gAlarmObj->mirrors.release() || !stopped)
        result = ZEL_FAIL("alarmExit alarmOutLink failed !");
    gAlarmObj.reset();
    return result;
}

}  // namespace zel
