// The compiled board of the Crovu traffic cameras and their kin: FPGA, triggers, flash lamps, bridge and IMU.
// SAMPLE DATA: wired to the emulated board, not to a real product, whose own records take their place.
//
// Pin 8 straps the hardware version: boards that read 0 there carry their UART bridge and IMU elsewhere.
#include <zel/board_info.h>
#include <zel/sd_card.h>
#include <zel/wifi.h>

#include "core/boards/board_parts.h"
#include "core/hwid/zel_hwid.h"
#include "lib/log.h"

namespace zel {
namespace {

using namespace boards;

constexpr u32 kVersionPin = 8;

constexpr auto &kResetButton = resetButton<60>;

constexpr auto &kFilter = ba6208Filter<16, 17>;

// Power and network.
constexpr auto &kLeds = gpioLeds<69, 70>;

constexpr auto &kAlarms = gpioAlarms<Pins<0, 1>, Pins<2, 3>>;

// The PTZ port; where the board switches it between RS-232 and RS-485, pin 31 does that.
constexpr auto &kSerialPorts = serialPort<4, 127, ZEL_COM_FUNCTION_PTZ>;
constexpr auto &kSwitchedSerialPorts = serialPort<4, 127, ZEL_COM_FUNCTION_PTZ, 31>;

constexpr auto &kAudio = ak7755<0>;

constexpr auto &kClock = rx8010<1>;

constexpr ZEL_SdCardCfg kSdCard{.powerGpioCfg = 139, .irqGpioCfg = 140};

constexpr ZEL_FaceBoardCfg kFaceBoard{.mode = 1, .alarmInCnt = 2, .alarmOutCnt = 2};

constexpr auto &kThermometer = tmp75<6>;

// The UART bridge at 0x48 on bus 4, or on the boards of hardware version 0 at 0x49 on bus 5.
constexpr auto &kUartBridge = sc16is752<4, 0x48, 124>;
constexpr auto &kUartBridgeV0 = sc16is752<5, 0x49, 123>;

// The supplies of the sensor, the FPGA, the flash lamps and the heaters.
constexpr std::array<ZEL_SpecialPowerOnCfg, 11> kPowerOn =
    powerList<11>({powerPin(1, 130), powerPin(2, 131), powerPin(3, 132), powerPin(4, 133)});

constexpr auto &kCoils = coils<212, 213>;
constexpr auto &kLamps = flashLamps<224, 225>;
constexpr auto &kSnapshots = snapshots<220, 221>;
constexpr auto &kSdkPins = sdkPins<Pins<214>, Pins<215>>;

constexpr auto &kMultiAlarm = mixAlarms<4>;
// The HF2G models switch four outputs.
constexpr auto &kHf2gMultiAlarm = mixAlarms<4, 5, 6, 7>;

constexpr auto &kIris = dcIris<0>;

// The IMU on bus 7, or on the boards of hardware version 0 on bus 5.
constexpr auto &kImu = mpu6500<7, 192>;
constexpr auto &kImuV0 = mpu6500<5, 193>;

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
    record<1544>(ModuleId::Fpga, kSpiFpga),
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
    if (!version) {
        ZEL_WARN("get hardware version failed! use old version");
    } else if (*version == 0) {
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
