// Builders for the records that the compiled boards write alike. Each fills the entries that a board leaves unused
// with the list's end mark, and every pin that it does not name with VEM_GPIO_NONE.
#pragma once

#include <zel/alarm.h>
#include <zel/audio.h>
#include <zel/coil.h>
#include <zel/com.h>
#include <zel/fpga.h>
#include <zel/imu.h>
#include <zel/ircut.h>
#include <zel/iris.h>
#include <zel/lamp.h>
#include <zel/led.h>
#include <zel/power.h>
#include <zel/reset.h>
#include <zel/rtc.h>
#include <zel/smart_ir.h>
#include <zel/tavro.h>
#include <zel/temp.h>
#include <zel/uart_bridge.h>
#include <zel/wdt.h>

#include "core/boards/board_table.h"

namespace zel::boards {

constexpr u16 kNone = VEM_GPIO_NONE;

constexpr ZEL_RstStateCfg resetButton(u16 gpio)
{
    return {.gpio = gpio, .level = 0, .mode = ZEL_RESET_ONE_PIN, .gpio2 = kNone};
}

inline constexpr ZEL_RstSysCfg kWatchdogReboot{.type = ZEL_REBOOT_WATCHDOG, .gpio = kNone};

inline constexpr ZEL_WdtCfg kSocWatchdog{.typeMask = 1 << ZEL_WDT_SOC, .feedGpio = kNone};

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

// A BA6208 filter on two pins.
constexpr ZEL_IrcutCfg ba6208Filter(u16 pinA, u16 pinB)
{
    return {.type = ZEL_IRCUT_BA6208,
            .bridgeGpios = {pinA, pinB, kNone, kNone},
            .enableGpio = kNone,
            .controlGpio = kNone,
            .irCtlGpio = kNone,
            .detectorGpios = {kNone, kNone}};
}

// A DC iris on a PWM channel of the SoC.
constexpr ZEL_IrisCfg dcIris(u32 channel)
{
    return {.irisType = ZEL_IRIS_TYPE_DC,
            .devType = ZEL_IRIS_DEV_PWM,
            .pwm = {.channel = channel, .mode = 0, .activeLevel = 1}};
}

// IR lamps, each on a PWM channel of the SoC, and the end of the list.
template <size_t N>
constexpr std::array<ZEL_SmartIrCfg, N> irLamps(std::initializer_list<u32> channels)
{
    std::array<ZEL_SmartIrCfg, N> lamps{};
    lamps.fill({.type = ZEL_SMARTIR_END});
    auto lamp = lamps.begin();
    for (const u32 channel : channels)
        *lamp++ = {.pwm = {.channel = channel, .mode = 0, .activeLevel = 1},
                   .shutdown = {.present = 0, .gpio = kNone},
                   .use = ZEL_SMARTIR_USE_IR_ONLY};
    return lamps;
}

// An AK7755 at 0x18, whose microphone is the input.
constexpr ZEL_SpfCfg ak7755(u32 bus)
{
    return {.codecMask = ZEL_SPF_AK7755,
            .codecs = {{.i2cBus = bus, .i2cAddr = 0x18, .channelCount = 1, .channels = {{ZEL_SPF_INPUT_MIC}}}},
            .controlGpio = kNone,
            .micInBiasVolGpio = kNone};
}

// An SC16IS752 with two lines at 9600 baud.
constexpr ZEL_I2C2UartParamsCfg sc16is752(u32 bus, u32 address, u32 irqGpio)
{
    constexpr I2C2UartTermios kLine{.baudRate = 9600, .dataBits = 8, .stopBits = 1};
    return {.channels = {{.termios = kLine}, {.deviceNumber = 1, .termios = kLine}},
            .device = {.i2c = {bus, VEM_I2C_MODE_DEFAULT, address}},
            .irqGpio = irqGpio,
            .irqRequest = {.direction = 1},
            .expanderDirection = 0xff};
}

// An MPU6500 at 0x68.
constexpr ZEL_ImuCfg mpu6500(u32 bus, u32 intGpio)
{
    return {.fitted = 1,
            .port = {.imuId = ZEL_IMU_MPU6500, .bus = bus, .address = 0x68, .intGpio = intGpio, .rate = 10}};
}

// The video link's transmitter at 0x40 on bus 0, whose reset is active low. It has none of the other pins.
constexpr ZEL_TavroCfg videoLink(u32 chipResetPin, u32 intPin)
{
    return {.i2cBus = 0,
            .i2cAddr = 0x40,
            .intPin = intPin,
            .resetPin = kNone,
            .voutSwitchGpio = kNone,
            .lightSenGpio = kNone,
            .outSelPinA = kNone,
            .adaptGpio = kNone,
            .outSelPinB = kNone,
            .boardStateByte = 1,
            .chipType = ZEL_TAVRO_CHIP_TRANSMITTER,
            .chipResetPin = chipResetPin,
            .chipResetLevel = 0,
            .extraPin = kNone};
}

// ---- The traffic cameras' capture ----

// The bitstream goes to the configuration port on SPI bus 3, chip select 1; the registers are on chip select 0.
inline constexpr ZEL_FpgaCfg kSpiFpga{.updateMode = ZEL_FPGA_SLAVE_SERIAL,
                                      .loader = {.slaveSerial = {.auxiliary = kNone,
                                                                 .initB = 204,
                                                                 .programB = 208,
                                                                 .done = 205,
                                                                 .ownSpi = 1,
                                                                 .spi = {.busId = 3,
                                                                         .cs = 1,
                                                                         .bitLen = 8,
                                                                         .freq = 10000000,
                                                                         .irqPin = kNone,
                                                                         .csPinCfg = {.pinId = kNone}}}},
                                      .regAccess = ZEL_FPGA_ACCESS_SPI,
                                      .access = {.spi = {.busId = 3,
                                                         .cs = 0,
                                                         .bitLen = 8,
                                                         .freq = 10000000,
                                                         .mode = 0,
                                                         .irqPin = kNone,
                                                         .csPinCfg = {.pinId = kNone}}}};

constexpr ZEL_CoilCfg coils(std::initializer_list<u32> pins)
{
    ZEL_CoilCfg coils{.debounceMs = 20};
    fillList(coils.pins, pins, u32{kNone});
    return coils;
}

constexpr ZEL_LampCfg flashLamps(std::initializer_list<u32> pins)
{
    ZEL_LampCfg lamps{};
    fillList(lamps.flash.pins, pins, u32{kNone});
    return lamps;
}

// The input's falling edge fires the lamps; the line is low while they flash.
constexpr ZEL_SnapIoCfg snapshots(u32 input, u32 line)
{
    ZEL_SnapIoCfg snap{
        .pinCount = 2, .fpgaIrqPin = kNone, .syncPin = kNone, .spi = {.irqPin = kNone, .csPinCfg = {.pinId = kNone}}};
    std::fill(std::begin(snap.pins), std::end(snap.pins), ZEL_SnapPinCfg{.pin = kNone});
    snap.pins[0] = {.pin = input, .interrupt = 1};
    snap.pins[1] = {.pin = line, .type = ZEL_SNAP_PIN_OUTPUT};
    return snap;
}

constexpr ZEL_SdkIoCfg sdkPins(std::initializer_list<u32> inputs, std::initializer_list<u32> outputs)
{
    ZEL_SdkIoCfg pins{};
    fillList(pins.inputs, inputs, u32{kNone});
    fillList(pins.outputs, outputs, u32{kNone});
    return pins;
}

}  // namespace zel::boards
