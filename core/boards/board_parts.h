// Builders for the records that the compiled boards write alike. Each fills the entries that a board leaves unused
// with the list's end mark, and every pin that it does not name with VEM_GPIO_NONE.
//
// A builder of records that boards share is a variable template of the record's values, so that the boards that give
// the same values share one record in the module rather than a copy each: as sample wiring of one emulated board,
// most of their records agree.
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
#include "core/cfg/zel_binEntries.h"

namespace zel::boards {

constexpr u16 kNone = VEM_GPIO_NONE;

// A list of pins, where a builder takes two.
template <u32... Gpios>
struct Pins {
    static constexpr std::array<u32, sizeof...(Gpios)> list{Gpios...};
};

template <u16 Gpio>
inline constexpr ZEL_RstStateCfg resetButton{.gpio = Gpio, .level = 0, .mode = ZEL_RESET_ONE_PIN, .gpio2 = kNone};

inline constexpr ZEL_RstSysCfg kWatchdogReboot{.type = ZEL_REBOOT_WATCHDOG, .gpio = kNone};

inline constexpr ZEL_WdtCfg kSocWatchdog{.typeMask = 1 << ZEL_WDT_SOC, .feedGpio = kNone};

template <u32 Bus>
inline constexpr ZEL_RtcCfg rx8010{
    .type = ZEL_RTC_RX8010, .first = {Bus}, .secondType = ZEL_RTC_NONE, .secondTypeMode = 0};

// Indicators on one pin each, lit at level 1 and claimed at load. Their types, which are their identifiers, count
// from 1.
template <u16... Gpios>
inline constexpr std::array<ZEL_LedCfg, sizeof...(Gpios)> gpioLeds = [] {
    std::array<ZEL_LedCfg, sizeof...(Gpios)> leds{};
    u16 type = 0;
    for (const u16 gpio : {Gpios...}) {
        ++type;
        leds[type - 1] = {.gpio = gpio, .gpio2 = kNone, .type = type, .level = 0, .claim = 1, .ledId = type};
    }
    return leds;
}();

constexpr ZEL_ComPort comPort(u32 portId, u32 rs485Gpio, u32 function, u32 changeGpio)
{
    return {.lines = {{kNone}, {kNone}},
            .rs485Gpio = rs485Gpio,
            .function = function,
            .portId = portId,
            .changeGpio = changeGpio};
}

// One serial port, and the end of the list.
template <u32 PortId, u32 Rs485Gpio, u32 Function = ZEL_COM_FUNCTION_NONE, u32 ChangeGpio = kNone>
inline constexpr ZEL_ComPortCfg serialPort = [] {
    ZEL_ComPortCfg ports{};
    std::fill(std::begin(ports.ports), std::end(ports.ports),
              comPort(ZEL_COM_PORT_END, kNone, ZEL_COM_FUNCTION_NONE, kNone));
    ports.ports[0] = comPort(PortId, Rs485Gpio, Function, ChangeGpio);
    return ports;
}();

// Contacts and relays that are active at level 1.
template <typename Inputs, typename Outputs>
inline constexpr ZEL_AlarmCfg gpioAlarms = [] {
    ZEL_AlarmCfg alarms{};
    fillList(alarms.inputPins, Inputs::list);
    fillList(alarms.outputPins, Outputs::list);
    std::fill_n(alarms.alarmLevels, Inputs::list.size(), 1);
    std::fill_n(alarms.activeLevels, Outputs::list.size(), 1);
    fillList(alarms.mirrorPins, Pins<>::list);
    return alarms;
}();

template <u16... Gpios>
inline constexpr ZEL_MutiAlarmCfg mixAlarms = [] {
    ZEL_MutiAlarmCfg outputs{};
    fillList(outputs.pins, Pins<Gpios...>::list);
    std::fill_n(outputs.activeLevels, sizeof...(Gpios), 1);
    return outputs;
}();

// A TMP75 and the end of the list.
template <u32 Bus>
inline constexpr std::array<ZEL_TempCfg, 2> tmp75{
    {{.portId = 0, .sensorId = ZEL_TEMP_TMP75, .at = {.bus = Bus, .address = 0x48}}, {.portId = ZEL_TEMP_END}}};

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
template <u16 PinA, u16 PinB>
inline constexpr ZEL_IrcutCfg ba6208Filter{.type = ZEL_IRCUT_BA6208,
                                           .bridgeGpios = {PinA, PinB, kNone, kNone},
                                           .enableGpio = kNone,
                                           .controlGpio = kNone,
                                           .irCtlGpio = kNone,
                                           .detectorGpios = {kNone, kNone}};

// A DC iris on a PWM channel of the SoC.
template <u32 Channel>
inline constexpr ZEL_IrisCfg dcIris = [] {
    ZEL_IrisCfg iris{.irisType = ZEL_IRIS_TYPE_DC, .devType = ZEL_IRIS_DEV_PWM};
    iris.pwm = {.channel = Channel, .mode = 0, .activeLevel = 1};
    return iris;
}();

// IR lamps, each on a PWM channel of the SoC, and the end of the list.
template <u32... Channels>
inline constexpr std::array<ZEL_SmartIrCfg, sizeof...(Channels) + 1> irLamps = [] {
    std::array<ZEL_SmartIrCfg, sizeof...(Channels) + 1> lamps{};
    lamps.fill({.type = ZEL_SMARTIR_END});
    auto lamp = lamps.begin();
    for (const u32 channel : {Channels...})
        *lamp++ = {.pwm = {.channel = channel, .mode = 0, .activeLevel = 1},
                   .shutdown = {.present = 0, .gpio = kNone},
                   .use = ZEL_SMARTIR_USE_IR_ONLY};
    return lamps;
}();

// An AK7755 at 0x18, whose microphone is the input.
template <u32 Bus>
inline constexpr ZEL_SpfCfg ak7755{
    .codecMask = ZEL_SPF_AK7755,
    .codecs = {{.i2cBus = Bus, .i2cAddr = 0x18, .channelCount = 1, .channels = {{ZEL_SPF_INPUT_MIC}}}},
    .controlGpio = kNone,
    .micInBiasVolGpio = kNone};

constexpr I2C2UartTermios kBridgeLine{.baudRate = 9600, .dataBits = 8, .stopBits = 1};

// An SC16IS752 with two lines at 9600 baud.
template <u32 Bus, u32 Address, u32 IrqGpio>
inline constexpr ZEL_I2C2UartParamsCfg sc16is752{
    .channels = {{.termios = kBridgeLine}, {.deviceNumber = 1, .termios = kBridgeLine}},
    .device = {.i2c = {Bus, VEM_I2C_MODE_DEFAULT, Address}},
    .irqGpio = IrqGpio,
    .irqRequest = {.direction = 1},
    .expanderDirection = 0xff};

// An MPU6500 at 0x68.
template <u32 Bus, u32 IntGpio>
inline constexpr ZEL_ImuCfg mpu6500{
    .fitted = 1, .port = {.imuId = ZEL_IMU_MPU6500, .bus = Bus, .address = 0x68, .intGpio = IntGpio, .rate = 10}};

// The video link's transmitter at 0x40 on bus 0, whose reset is active low. It has none of the other pins.
template <u32 ChipResetPin, u32 IntPin>
inline constexpr ZEL_TavroCfg videoLink{.i2cBus = 0,
                                        .i2cAddr = 0x40,
                                        .intPin = IntPin,
                                        .resetPin = kNone,
                                        .voutSwitchGpio = kNone,
                                        .lightSenGpio = kNone,
                                        .outSelPinA = kNone,
                                        .adaptGpio = kNone,
                                        .outSelPinB = kNone,
                                        .boardStateByte = 1,
                                        .chipType = ZEL_TAVRO_CHIP_TRANSMITTER,
                                        .chipResetPin = ChipResetPin,
                                        .chipResetLevel = 0,
                                        .extraPin = kNone};

// The focus motor of a lens, on SPI bus 2.
template <MotorChipType Chip, u32 ChipSelect>
inline constexpr ZEL_MotorCfg focusMotor{
    .type = MotorType::Focus,
    .common = {
        .chipType = Chip,
        .spi = {.busId = 2, .cs = ChipSelect, .bitLen = 8, .freq = 1000000, .mode = 3, .csPinCfg = {.pinId = kNone}}}};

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

template <u32... Gpios>
inline constexpr ZEL_CoilCfg coils = [] {
    ZEL_CoilCfg coils{.debounceMs = 20};
    fillList(coils.pins, Pins<Gpios...>::list, u32{kNone});
    return coils;
}();

template <u32... Gpios>
inline constexpr ZEL_LampCfg flashLamps = [] {
    ZEL_LampCfg lamps{};
    fillList(lamps.flash.pins, Pins<Gpios...>::list, u32{kNone});
    return lamps;
}();

// The input's falling edge fires the lamps; the line is low while they flash.
template <u32 Input, u32 Line>
inline constexpr ZEL_SnapIoCfg snapshots = [] {
    ZEL_SnapIoCfg snap{
        .pinCount = 2, .fpgaIrqPin = kNone, .syncPin = kNone, .spi = {.irqPin = kNone, .csPinCfg = {.pinId = kNone}}};
    std::fill(std::begin(snap.pins), std::end(snap.pins), ZEL_SnapPinCfg{.pin = kNone});
    snap.pins[0] = {.pin = Input, .interrupt = 1};
    snap.pins[1] = {.pin = Line, .type = ZEL_SNAP_PIN_OUTPUT};
    return snap;
}();

template <typename Inputs, typename Outputs>
inline constexpr ZEL_SdkIoCfg sdkPins = [] {
    ZEL_SdkIoCfg pins{};
    fillList(pins.inputs, Inputs::list, u32{kNone});
    fillList(pins.outputs, Outputs::list, u32{kNone});
    return pins;
}();

}  // namespace zel::boards
