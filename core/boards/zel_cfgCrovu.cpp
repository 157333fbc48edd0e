// The compiled board of the Crovu traffic cameras and their kin: FPGA, triggers, flash lamps, bridge and IMU.
//
// Pin 8 straps the hardware version: boards that read 0 there carry their UART bridge and IMU elsewhere.
#include <zel/audio.h>
#include <zel/board_info.h>
#include <zel/coil.h>
#include <zel/fpga.h>
#include <zel/imu.h>
#include <zel/ircut.h>
#include <zel/iris.h>
#include <zel/lamp.h>
#include <zel/sd_card.h>
#include <zel/uart_bridge.h>
#include <zel/wifi.h>

#include "core/boards/board_parts.h"
#include "core/hwid/zel_hwid.h"
#include "lib/log.h"

namespace zel {
namespace {

using namespace boards;

constexpr u32 kVersionPin = 8;

constexpr ZEL_RstStateCfg kResetButton = resetButton(60);

constexpr ZEL_IrcutCfg kFilter{.type = ZEL_IRCUT_BA6208,
                               .bridgeGpios = {16, 17, kNone, kNone},
                               .enableGpio = kNone,
                               .controlGpio = kNone,
                               .irCtlGpio = kNone,
                               .detectorGpios = {kNone, kNone}};

// Power and network.
constexpr std::array<ZEL_LedCfg, 2> kLeds{gpioLed(1, 69), gpioLed(2, 70)};

constexpr ZEL_AlarmCfg kAlarms = gpioAlarms({0, 1}, {2, 3});

// The PTZ port; where the board switches it between RS-232 and RS-485, pin 31 does that.
constexpr ZEL_ComPortCfg kSerialPorts = comPorts({comPort(4, 127, ZEL_COM_FUNCTION_PTZ)});
constexpr ZEL_ComPortCfg kSwitchedSerialPorts = comPorts({comPort(4, 127, ZEL_COM_FUNCTION_PTZ, 31)});

// The bitstream goes to the configuration port on SPI bus 3, chip select 1; the registers are on chip select 0.
constexpr ZEL_FpgaCfg kFpga{
    .updateMode = ZEL_FPGA_SLAVE_SERIAL,
    .loader = {.slaveSerial = {.auxiliary = kNone,
                               .initB = 204,
                               .programB = 208,
                               .done = 205,
                               .ownSpi = 1,
                               .spi = {.busId = 3, .cs = 1, .bitLen = 8, .freq = 10000000, .irqPin = kNone}}},
    .regAccess = ZEL_FPGA_ACCESS_SPI,
    .access = {.spi = {.busId = 3, .cs = 0, .bitLen = 8, .freq = 10000000, .mode = 0, .irqPin = kNone}}};

constexpr ZEL_SpfCfg kAudio{
    .codecMask = ZEL_SPF_AK7755,
    .codecs = {{.i2cBus = 0, .i2cAddr = 0x18, .channelCount = 1, .channels = {{ZEL_SPF_INPUT_MIC}}}},
    .controlGpio = kNone,
    .micInBiasVolGpio = kNone};

constexpr ZEL_RtcCfg kClock = rx8010(1);

constexpr ZEL_SdCardCfg kSdCard{.powerGpioCfg = 139, .irqGpioCfg = 140};

constexpr ZEL_FaceBoardCfg kFaceBoard{.mode = 1, .alarmInCnt = 2, .alarmOutCnt = 2};

constexpr std::array<ZEL_TempCfg, 2> kThermometer = tmp75(6);

// An SC16IS752 with two lines, at 0x48 on bus 4, or on the boards of hardware version 0 at 0x49 on bus 5.
constexpr ZEL_I2C2UartParamsCfg uartBridge(u32 bus, u32 address, u32 irqGpio)
{
    constexpr I2C2UartTermios kLine{.baudRate = 9600, .dataBits = 8, .stopBits = 1};
    return {.channels = {{.termios = kLine}, {.deviceNumber = 1, .termios = kLine}},
            .device = {.i2c = {bus, VEM_I2C_MODE_DEFAULT, address}},
            .irqGpio = irqGpio,
            .irqRequest = {.direction = 1},
            .expanderDirection = 0xff};
}
constexpr ZEL_I2C2UartParamsCfg kUartBridge = uartBridge(4, 0x48, 124);
constexpr ZEL_I2C2UartParamsCfg kUartBridgeV0 = uartBridge(5, 0x49, 123);

// The supplies of the sensor, the FPGA, the flash lamps and the heaters.
constexpr std::array<ZEL_SpecialPowerOnCfg, 11> kPowerOn =
    powerList<11>({powerPin(1, 130), powerPin(2, 131), powerPin(3, 132), powerPin(4, 133)});

constexpr ZEL_CoilCfg coils()
{
    ZEL_CoilCfg coils{.debounceMs = 20};
    fillList(coils.pins, {212, 213}, u32{kNone});
    return coils;
}
constexpr ZEL_CoilCfg kCoils = coils();

constexpr ZEL_LampCfg lamps()
{
    ZEL_LampCfg lamps{};
    fillList(lamps.flash.pins, {224, 225}, u32{kNone});
    return lamps;
}
constexpr ZEL_LampCfg kLamps = lamps();

// The first input fires the lamps; the second line is low while they flash.
constexpr ZEL_SnapIoCfg snapshots()
{
    ZEL_SnapIoCfg snap{.pinCount = 2, .fpgaIrqPin = kNone, .syncPin = kNone};
    std::fill(std::begin(snap.pins), std::end(snap.pins), ZEL_SnapPinCfg{.pin = kNone});
    snap.pins[0] = {.pin = 220, .interrupt = 1};
    snap.pins[1] = {.pin = 221, .type = ZEL_SNAP_PIN_OUTPUT};
    return snap;
}
constexpr ZEL_SnapIoCfg kSnapshots = snapshots();

constexpr ZEL_SdkIoCfg sdkPins()
{
    ZEL_SdkIoCfg pins{};
    fillList(pins.inputs, {214}, u32{kNone});
    fillList(pins.outputs, {215}, u32{kNone});
    return pins;
}
constexpr ZEL_SdkIoCfg kSdkPins = sdkPins();

constexpr ZEL_MutiAlarmCfg kMultiAlarm = mixAlarms({4});
// The HF2G models switch four outputs.
constexpr ZEL_MutiAlarmCfg kHf2gMultiAlarm = mixAlarms({4, 5, 6, 7});

constexpr ZEL_IrisCfg kIris{
    .irisType = ZEL_IRIS_TYPE_DC, .devType = ZEL_IRIS_DEV_PWM, .pwm = {.channel = 0, .mode = 0, .activeLevel = 1}};

// An MPU6500 at 0x68 on bus 7, or on the boards of hardware version 0 on bus 5.
constexpr ZEL_ImuCfg imu(u32 bus, u32 intGpio)
{
    return {.fitted = 1,
            .port = {.imuId = ZEL_IMU_MPU6500, .bus = bus, .address = 0x68, .intGpio = intGpio, .rate = 10}};
}
constexpr ZEL_ImuCfg kImu = imu(7, 192);
constexpr ZEL_ImuCfg kImuV0 = imu(5, 193);

// The -M models add a Wi-Fi module.
constexpr ZEL_WifiCfg kWifi{
    .on =
        {.pins = {.powerGpioCfg = 135, .irqGpioCfg = kNone, .enGpioCfg = kNone, .intGpio = kNone, .resetGpio = kNone}},
    .wpsGpio = kNone,
    .powerOnLevel = 1};

constexpr ZEL_CfgAllInfo gCfgAllInfo = boardTable({
    record<8000>(ModuleId::Platform, kEmulatedBuses),
    record<140>(ModuleId::ResetState, kResetButton),
    record<136>(ModuleId::ResetSystem, kWatchdogReboot),
    record<176>(ModuleId::Ircut, kFilter),
    record<304>(ModuleId::Led, kLeds),
    record<836>(ModuleId::Alarm, kAlarms),
    record<692>(ModuleId::ComPort, kSerialPorts),
    record<1544>(ModuleId::Fpga, kFpga),
    record<148>(ModuleId::Audio, kAudio),
    record<184>(ModuleId::Rtc, kClock),
    record<20>(ModuleId::SdCard, kSdCard),
    record<36>(ModuleId::FaceBoard, kFaceBoard),
    record<172>(ModuleId::Wdt, kSocWatchdog),
    record<368>(ModuleId::Temp, kThermometer),
    record<432>(ModuleId::I2c2Uart, kUartBridge),
    record<2948>(ModuleId::PowerOn, kPowerOn),
    record<124>(ModuleId::Coil, kCoils),
    record<384>(ModuleId::Lamp, kLamps),
    record<836>(ModuleId::Snap, kSnapshots),
    record<256>(ModuleId::SdkIo, kSdkPins),
    record<224>(ModuleId::MixAlarm, kMultiAlarm),
    record<160>(ModuleId::Iris, kIris),
    record<300>(ModuleId::Imu, kImu),
});

}  // namespace

int ZEL_cfgInit_Crovu(const ZelPdtInfo & /*product*/)
{
    BoardTable table(gCfgAllInfo);

    const std::optional<u32> version = readConfigPin(kVersionPin);
    if (!version)
        ZEL_WARN("get hardware version failed! use old version");
    else if (*version == 0) {
        table.use(ModuleId::I2c2Uart, kUartBridgeV0);
        table.use(ModuleId::Imu, kImuV0);
    }

    if (isAnyProduct({"Crovu-M", "Brelo-M", "Trolva-M", "Sulta-M"}))
        table.use(ModuleId::Wifi, kWifi);

    if (isAnyProduct({"Glenvo", "Bunzo"})) {
        table.use(ModuleId::MixAlarm, kHf2gMultiAlarm);
        table.remove(ModuleId::Audio);
    }

    if (isAnyProduct(
            {"Sulta", "Trolva", "Varnu", "Varnu-S3", "Brelo", "Crovu", "Crovu-M", "Brelo-M", "Trolva-M", "Sulta-M"})) {
        if (supportSwitch() == 0) {
            ZEL_INFO("A1B1 support 232/485 switch");
            table.use(ModuleId::ComPort, kSwitchedSerialPorts);
        } else {
            ZEL_INFO("A1B1 did not support 232/485 switch");
        }
    }
    return table.registerTable();
}

}  // namespace zel
