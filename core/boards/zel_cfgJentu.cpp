// The compiled board of the Jentu traffic cameras, which the Kulva cameras share: alarms, climate, modem and power.
#include <zel/alarm.h>
#include <zel/audio.h>
#include <zel/beep.h>
#include <zel/board_info.h>
#include <zel/com.h>
#include <zel/heat.h>
#include <zel/led.h>
#include <zel/modem.h>
#include <zel/power.h>
#include <zel/reset.h>
#include <zel/rtc.h>
#include <zel/temp.h>
#include <zel/wdt.h>

#include "core/boards/board_table.h"

namespace zel {
namespace {

constexpr u16 kNone = VEM_GPIO_NONE;

constexpr ZEL_RstStateCfg kResetButton{.gpio = 60, .level = 0, .mode = ZEL_RESET_ONE_PIN, .gpio2 = kNone};
constexpr ZEL_RstSysCfg kReboot{.type = ZEL_REBOOT_WATCHDOG, .gpio = kNone};

// Power and network.
constexpr std::array<ZEL_LedCfg, 2> kLeds{{
    {.gpio = 69, .gpio2 = kNone, .type = 1, .claim = 1, .ledId = 1},
    {.gpio = 70, .gpio2 = kNone, .type = 2, .claim = 1, .ledId = 2},
}};

constexpr ZEL_AlarmCfg alarms()
{
    ZEL_AlarmCfg alarms{};
    fillList(alarms.inputPins, {0, 1});
    fillList(alarms.outputPins, {2, 3});
    fillList(alarms.alarmLevels, {1, 1}, u16{0});
    fillList(alarms.activeLevels, {1, 1}, u16{0});
    fillList(alarms.mirrorPins, {});
    return alarms;
}
constexpr ZEL_AlarmCfg kAlarms = alarms();

constexpr ZEL_ComPortCfg serialPorts()
{
    ZEL_ComPortCfg ports{};
    for (ZEL_ComPort &port : ports.ports)
        port = {.lines = {{kNone}, {kNone}}, .rs485Gpio = kNone, .portId = ZEL_COM_PORT_END, .changeGpio = kNone};
    ports.ports[0] = {.lines = {{kNone}, {kNone}}, .rs485Gpio = 30, .portId = 1, .changeGpio = kNone};
    return ports;
}
constexpr ZEL_ComPortCfg kSerialPorts = serialPorts();

constexpr ZEL_RtcCfg kClock{.type = ZEL_RTC_RX8010, .first = {1}, .secondType = ZEL_RTC_NONE, .secondTypeMode = 0};

constexpr ZEL_FaceBoardCfg kFaceBoard{.mode = 1, .alarmInCnt = 2, .alarmOutCnt = 2};

constexpr ZEL_WdtCfg kWatchdog{.typeMask = 1 << ZEL_WDT_SOC, .feedGpio = kNone};

// A TMP75 on the housing, which the disk heaters go by.
constexpr std::array<ZEL_TempCfg, 2> kThermometer{{
    {.portId = 0, .sensorId = ZEL_TEMP_TMP75, .at = {.bus = 6, .address = 0x48}},
    {.portId = ZEL_TEMP_END},
}};

constexpr ZEL_3gCfg modems()
{
    ZEL_3gCfg modems{};
    for (ZEL_3gModemCfg &modem : modems.modems)
        modem = {.powerGpioCfg = kNone, .resetGpio = kNone};
    modems.modems[0] = {.powerGpioCfg = 74, .powerLevel = 1, .resetGpio = 65, .resetLevel = 1};
    return modems;
}
constexpr ZEL_3gCfg kModem = modems();

// The supplies of the lens and of the lamps, switched on at start.
constexpr ZEL_SpecialPowerOnCfg powerPin(u32 type, u32 gpio)
{
    return {.moduleType = type, .way = ZEL_POWER_BY_GPIO, .activeLevel = 1, .onAtStart = 1, .by = {.pin = {gpio}}};
}
constexpr std::array<ZEL_SpecialPowerOnCfg, 3> kPowerOn{{
    powerPin(1, 130),
    powerPin(2, 131),
    {.moduleType = ZEL_POWER_TYPE_END, .by = {.pin = {kNone}}},
}};

constexpr ZEL_BeepCfg kBuzzer{.gpio = kNone, .kind = ZEL_BEEP_PWM, .pwmChannel = 5, .pwmActiveLevel = 1};

constexpr ZEL_MutiAlarmCfg multiAlarm()
{
    ZEL_MutiAlarmCfg outputs{};
    fillList(outputs.pins, {4});
    fillList(outputs.activeLevels, {1}, u16{0});
    return outputs;
}
constexpr ZEL_MutiAlarmCfg kMultiAlarm = multiAlarm();

// Two disk heaters, switched on and off by temperature port 0, and only by command.
constexpr ZEL_HeatCfg diskHeater(u16 heatGpio, u16 diskGpio)
{
    return {.type = ZEL_HEAT_GPIO,
            .upperTemp = 5,
            .floorTemp = 0,
            .gpio = {.heatGpio = heatGpio, .heatLevel = 1, .tempPort = 0, .diskGpio = diskGpio, .diskLevel = 1},
            .disableSetStatus = 1,
            .capBits = ZEL_HEAT_CAP_DISK,
            .noThread = 1};
}
constexpr std::array<ZEL_HeatCfg, 3> kHeaters{{
    diskHeater(38, 79),
    diskHeater(15, 10),
    {.type = ZEL_HEAT_END, .gpio = {.heatGpio = kNone, .diskGpio = kNone}},
}};

constexpr ZEL_CfgAllInfo gCfgAllInfo = boardTable({
    record<8000>(ModuleId::Platform, kEmulatedBuses),
    record<140>(ModuleId::ResetState, kResetButton),
    record<136>(ModuleId::ResetSystem, kReboot),
    record<304>(ModuleId::Led, kLeds),
    record<836>(ModuleId::Alarm, kAlarms),
    record<692>(ModuleId::ComPort, kSerialPorts),
    record<184>(ModuleId::Rtc, kClock),
    record<36>(ModuleId::FaceBoard, kFaceBoard),
    record<172>(ModuleId::Wdt, kWatchdog),
    record<368>(ModuleId::Temp, kThermometer),
    record<160>(ModuleId::Modem, kModem),
    record<804>(ModuleId::PowerOn, kPowerOn),
    record<200>(ModuleId::Beep, kBuzzer),
    record<224>(ModuleId::MixAlarm, kMultiAlarm),
    record<804>(ModuleId::Heat, kHeaters),
});

// The Kulva cameras add a codec to the same board.
constexpr ZEL_SpfCfg kAudio{
    .codecMask = ZEL_SPF_AK7755,
    .codecs = {{.i2cBus = 0, .i2cAddr = 0x18, .channelCount = 1, .channels = {{ZEL_SPF_INPUT_MIC}}}},
    .controlGpio = kNone,
    .micInBiasVolGpio = kNone};

constexpr ZEL_CfgAllInfo withAudio(ZEL_CfgAllInfo table)
{
    table[ModuleId::Audio] = record<148>(ModuleId::Audio, kAudio).record;
    return table;
}
constexpr ZEL_CfgAllInfo gOSCfgAllInfo = withAudio(gCfgAllInfo);

}  // namespace

int ZEL_cfgInit_Jentu(const ZelPdtInfo & /*product*/) { return ZEL_cfgRegister(gCfgAllInfo); }

int ZEL_cfgInit_Kulva(const ZelPdtInfo & /*product*/) { return ZEL_cfgRegister(gOSCfgAllInfo); }

}  // namespace zel
