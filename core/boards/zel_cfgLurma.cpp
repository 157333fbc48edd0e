// The compiled board of the Lurma and Yundo cameras: filter, lens, lamps, alarms, climate, USB power and triggers.
// SAMPLE DATA: wired to the emulated board, not to a real product, whose own records take their place.
#include <zel/board_info.h>
#include <zel/fan.h>
#include <zel/sd_card.h>
#include <zel/usb_power.h>

#include "core/boards/board_parts.h"
#include "core/cfg/zel_binEntries.h"
#include "core/hwid/zel_hwid.h"

namespace zel {
namespace {

using namespace boards;

constexpr auto &kResetButton = resetButton<60>;

constexpr auto &kFilter = ba6208Filter<16, 17>;

// Power, network, IR and recording.
constexpr auto &kLeds = gpioLeds<69, 70, 71, 73>;

constexpr auto &kAlarms = gpioAlarms<Pins<0, 1>, Pins<2, 3>>;

constexpr auto &kSerialPorts = serialPort<4, 127, ZEL_COM_FUNCTION_PTZ>;

constexpr auto &kAudio = ak7755<0>;

constexpr auto &kClock = rx8010<1>;

constexpr ZEL_SdCardCfg kSdCard{.powerGpioCfg = 139, .irqGpioCfg = 140};

constexpr ZEL_FaceBoardCfg kFaceBoard{.mode = 1, .alarmInCnt = 2, .alarmOutCnt = 2};

constexpr auto &kLamps = irLamps<2, 3>;

constexpr auto &kThermometer = tmp75<6>;

// The supplies of the sensor, the lens, the lamps and the fan.
constexpr std::array<ZEL_SpecialPowerOnCfg, 5> kPowerOn =
    powerList<5>({powerPin(1, 130), powerPin(2, 131), powerPin(3, 132)});

// The zoom lens's motor, a DRV8837.
constexpr auto &kMotor = focusMotor<MotorChipType::Drv8837, 0>;

constexpr auto &kCoils = coils<212, 213>;

constexpr auto &kSdkPins = sdkPins<Pins<214>, Pins<215>>;

constexpr auto &kMultiAlarm = mixAlarms<4>;

constexpr auto &kIris = dcIris<0>;

// The USB hub comes up in six steps: its supply by pins 31 and 72, then its reset on pin 9 held low for two seconds.
constexpr ZEL_UsbDevCfg kUsbPower{
    .gpio = 9,
    .level = ZEL_USB_POWER_CONTROL(0, 0),
    .by = {.sequence = {.gpios = {31, 72, 31, 9, 9, 9},
                        .controls = {ZEL_USB_POWER_CONTROL(0, 0), ZEL_USB_POWER_CONTROL(1, 15),
                                     ZEL_USB_POWER_CONTROL(1, 0), ZEL_USB_POWER_CONTROL(1, 0),
                                     ZEL_USB_POWER_CONTROL(0, 0), ZEL_USB_POWER_CONTROL(1, 0)},
                        .delays = {0, 0, 0, 30, 200, 0}}},
    .mode = ZEL_USB_POWER_SEQUENCE};

// One fan, on while pin 8 is high, and the end of the list.
constexpr ZEL_FanCfg kFan{{{.portId = 0, .gpio = 8, .level = 0},
                           {.portId = ZEL_FAN_END, .gpio = kNone},
                           {.portId = ZEL_FAN_END, .gpio = kNone},
                           {.portId = ZEL_FAN_END, .gpio = kNone}}};

constexpr ZEL_CfgAllInfo gCfgAllInfo = boardTable({
    record<8000>(ModuleId::Platform, kEmulatedBuses),
    record<140>(ModuleId::ResetState, kResetButton),
    record<136>(ModuleId::ResetSystem, kWatchdogReboot),
    record<176>(ModuleId::Ircut, kFilter),
    record<608>(ModuleId::Led, kLeds),
    record<836>(ModuleId::Alarm, kAlarms),
    record<692>(ModuleId::ComPort, kSerialPorts),
    record<148>(ModuleId::Audio, kAudio),
    record<184>(ModuleId::Rtc, kClock),
    record<20>(ModuleId::SdCard, kSdCard),
    record<36>(ModuleId::FaceBoard, kFaceBoard),
    record<960>(ModuleId::SmartIr, kLamps),
    record<172>(ModuleId::Wdt, kSocWatchdog),
    record<368>(ModuleId::Temp, kThermometer),
    record<1340>(ModuleId::PowerOn, kPowerOn),
    record<508>(ModuleId::Motor, kMotor),
    record<124>(ModuleId::Coil, kCoils),
    record<256>(ModuleId::SdkIo, kSdkPins),
    record<224>(ModuleId::MixAlarm, kMultiAlarm),
    record<160>(ModuleId::Iris, kIris),
    record<36>(ModuleId::UsbDev, kUsbPower),
    record<224>(ModuleId::Fan, kFan),
});

}  // namespace

// The LF4 models have a fixed lens and no USB port; the LF4-S has no filter either.
int ZEL_cfgInit_Lurma(const ZelPdtInfo & /*product*/)
{
    BoardTable table(gCfgAllInfo);
    if (isProduct("Lurma-LF4-S")) {
        table.remove(ModuleId::Ircut);
        table.remove(ModuleId::Motor);
        table.remove(ModuleId::UsbDev);
    }
    if (isAnyProduct({"Lurma-LF4", "Yundo-LF4"})) {
        table.remove(ModuleId::Motor);
        table.remove(ModuleId::UsbDev);
    }
    return table.registerTable();
}

}  // namespace zel
