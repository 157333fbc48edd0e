// Builders for the records that the compiled boards write alike. Each fills the entries that a board leaves unused
// with the list's end mark, and every pin that it does not name with VEM_GPIO_NONE.
#pragma once

#include <zel/alarm.h>
#include <zel/com.h>
#include <zel/led.h>
#include <zel/power.h>
#include <zel/reset.h>
#include <zel/rtc.h>
#include <zel/temp.h>
#include <zel/wdt.h>

#include "core/boards/board_table.h"

namespace zel::boards {

constexpr u16 kNone = VEM_GPIO_NONE;

constexpr ZEL_RstStateCfg resetButton(u16 gpio)
{
    return {.gpio = gpio, .level = 0, .mode = ZEL_RESET_ONE_PIN, .gpio2 = kNone};
}

constexpr ZEL_RstSysCfg kWatchdogReboot{.type = ZEL_REBOOT_WATCHDOG, .gpio = kNone};

constexpr ZEL_WdtCfg kSocWatchdog{.typeMask = 1 << ZEL_WDT_SOC, .feedGpio = kNone};

constexpr ZEL_RtcCfg rx8010(u32 bus)
{
    return {.type = ZEL_RTC_RX8010, .first = {bus}, .secondType = ZEL_RTC_NONE, .secondTypeMode = 0};
}

// An indicator on one pin, lit at level 1 and claimed at load.
constexpr ZEL_LedCfg gpioLed(u16 type, u16 gpio)
{
    return {.gpio = gpio, .gpio2 = kNone, .type = type, .level = 0, .claim = 1, .ledId = type};
}

constexpr ZEL_ComPort comPort(u32 portId, u32 rs485Gpio, u32 function = ZEL_COM_FUNCTION_NONE, u32 changeGpio = kNone)
{
    return {.lines = {{kNone}, {kNone}},
            .rs485Gpio = rs485Gpio,
            .function = function,
            .portId = portId,
            .changeGpio = changeGpio};
}

constexpr ZEL_ComPortCfg comPorts(std::initializer_list<ZEL_ComPort> used)
{
    ZEL_ComPortCfg ports{};
    std::fill(std::begin(ports.ports), std::end(ports.ports), comPort(ZEL_COM_PORT_END, kNone));
    std::copy(used.begin(), used.end(), std::begin(ports.ports));
    return ports;
}

// Contacts and relays that are active at level 1.
constexpr ZEL_AlarmCfg gpioAlarms(std::initializer_list<u16> inputs, std::initializer_list<u16> outputs)
{
    ZEL_AlarmCfg alarms{};
    fillList(alarms.inputPins, inputs);
    fillList(alarms.outputPins, outputs);
    std::fill_n(alarms.alarmLevels, inputs.size(), 1);
    std::fill_n(alarms.activeLevels, outputs.size(), 1);
    fillList(alarms.mirrorPins, {});
    return alarms;
}

constexpr ZEL_MutiAlarmCfg mixAlarms(std::initializer_list<u16> pins)
{
    ZEL_MutiAlarmCfg outputs{};
    fillList(outputs.pins, pins);
    std::fill_n(outputs.activeLevels, pins.size(), 1);
    return outputs;
}

// A TMP75 and the end of the list.
constexpr std::array<ZEL_TempCfg, 2> tmp75(u32 bus)
{
    return {{{.portId = 0, .sensorId = ZEL_TEMP_TMP75, .at = {.bus = bus, .address = 0x48}}, {.portId = ZEL_TEMP_END}}};
}

// A supply on a pin of the SoC, switched on at start.
constexpr ZEL_SpecialPowerOnCfg powerPin(u32 type, u32 gpio)
{
    return {.moduleType = type, .way = ZEL_POWER_BY_GPIO, .activeLevel = 1, .onAtStart = 1, .by = {.pin = {gpio}}};
}

template <size_t N>
constexpr std::array<ZEL_SpecialPowerOnCfg, N> powerList(std::initializer_list<ZEL_SpecialPowerOnCfg> used)
{
    std::array<ZEL_SpecialPowerOnCfg, N> list{};
    list.fill({.moduleType = ZEL_POWER_TYPE_END, .by = {.pin = {kNone}}});
    std::copy(used.begin(), used.end(), list.begin());
    return list;
}

}  // namespace zel::boards
