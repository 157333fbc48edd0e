// The compiled board of the Gorpa and Qesta cameras: filter, lens, lamps, alarms, triggers and the video link.
// SAMPLE DATA: wired to the emulated board, not to a real product, whose own records take their place.
//
// Pin 110 straps the board: the new one, which reads 1 there, has more alarms and triggers and moves the PTZ port.
#include <zel/board_info.h>
#include <zel/sd_card.h>

#include "core/boards/board_parts.h"
#include "core/cfg/zel_binEntries.h"
#include "core/hwid/zel_hwid.h"
#include "lib/log.h"

namespace zel {
namespace {

using namespace boards;

constexpr u32 kVersionPin = 110;

constexpr auto &kResetButton = resetButton<60>;

constexpr auto &kFilter = ba6208Filter<16, 17>;

// Power, network and IR; the IRLZF models add the laser.
constexpr auto &kLeds = gpioLeds<69, 70, 71>;
constexpr auto &kFourLeds = gpioLeds<69, 70, 71, 72>;

constexpr auto &kAlarms = gpioAlarms<Pins<0, 1>, Pins<2, 3>>;
constexpr auto &kNewBoardAlarms = gpioAlarms<Pins<0, 1, 5, 6>, Pins<2, 3>>;

constexpr auto &kSerialPorts = serialPort<4, 127, ZEL_COM_FUNCTION_PTZ>;
constexpr auto &kNewBoardSerialPorts = serialPort<4, 128, ZEL_COM_FUNCTION_PTZ>;

constexpr auto &kAudio = ak7755<0>;

constexpr auto &kClock = rx8010<1>;

constexpr ZEL_SdCardCfg kSdCard{.powerGpioCfg = 139, .irqGpioCfg = 140};

constexpr ZEL_FaceBoardCfg kFaceBoard{.mode = 1, .alarmInCnt = 2, .alarmOutCnt = 2};
constexpr ZEL_FaceBoardCfg kNewFaceBoard{.mode = 1, .alarmInCnt = 4, .alarmOutCnt = 2};

constexpr auto &kLamps = irLamps<2, 3>;

constexpr auto &kVideoLink = videoLink<0x68, 0x69>;

// The focus motor: a DRV8837 on the old lenses, an AN41908 in the Qesta lenses.
constexpr auto &kMotor = focusMotor<MotorChipType::Drv8837, 0>;
constexpr auto &kQestaMotor = focusMotor<MotorChipType::An41908, 1>;

constexpr auto &kCoils = coils<212, 213>;
constexpr auto &kNewBoardCoils = coils<212, 213, 216, 217>;

constexpr auto &kSdkPins = sdkPins<Pins<214>, Pins<215>>;

constexpr auto &kMultiAlarm = mixAlarms<4>;
constexpr auto &kNewBoardMultiAlarm = mixAlarms<4, 7>;

constexpr auto &kIris = dcIris<0>;
constexpr auto &kQestaIris = dcIris<1>;

constexpr ZEL_PowerBackCfg kPowerBack{.gpio = 131, .level = 1};

// Two straps of the hardware version.
constexpr ZEL_HwVerCfg hardwareVersion()
{
    ZEL_HwVerCfg version{.count = 2};
    for (ZEL_HwVerPinCfg &pin : version.pins)
        pin.gpio = kNone;
    version.pins[0].gpio = 100;
    version.pins[1].gpio = 101;
    return version;
}
constexpr ZEL_HwVerCfg kHardwareVersion = hardwareVersion();

constexpr ZEL_CfgAllInfo gCfgAllInfo = boardTable({
    record<8000>(ModuleId::Platform, kEmulatedBuses),
    record<140>(ModuleId::ResetState, kResetButton),
    record<136>(ModuleId::ResetSystem, kWatchdogReboot),
    record<176>(ModuleId::Ircut, kFilter),
    record<456>(ModuleId::Led, kLeds),
    record<836>(ModuleId::Alarm, kAlarms),
    record<692>(ModuleId::ComPort, kSerialPorts),
    record<148>(ModuleId::Audio, kAudio),
    record<184>(ModuleId::Rtc, kClock),
    record<20>(ModuleId::SdCard, kSdCard),
    record<36>(ModuleId::FaceBoard, kFaceBoard),
    record<960>(ModuleId::SmartIr, kLamps),
    record<172>(ModuleId::Wdt, kSocWatchdog),
    record<232>(ModuleId::Tavro, kVideoLink),
    record<508>(ModuleId::Motor, kMotor),
    record<124>(ModuleId::Coil, kCoils),
    record<256>(ModuleId::SdkIo, kSdkPins),
    record<224>(ModuleId::MixAlarm, kMultiAlarm),
    record<160>(ModuleId::Iris, kIris),
    record<4>(ModuleId::PowerBack, kPowerBack),
    record<312>(ModuleId::HwVer, kHardwareVersion),
});

}  // namespace

int ZEL_cfgInit_Gorpa(const ZelPdtInfo & /*product*/)
{
    BoardTable table(gCfgAllInfo);

    const std::optional<u32> version = readConfigPin(kVersionPin);
    if (!version) {
        ZEL_WARN("get hardware version failed! use old version");
    } else if (*version == 1) {
        ZEL_INFO("new board!");
        table.use(ModuleId::ComPort, kNewBoardSerialPorts);
        table.use(ModuleId::Alarm, kNewBoardAlarms);
        table.use(ModuleId::FaceBoard, kNewFaceBoard);
        table.use(ModuleId::MixAlarm, kNewBoardMultiAlarm);
        table.use(ModuleId::Coil, kNewBoardCoils);
    }

    if (isAnyProduct({"Qesta-LZF", "Qesta-IRLZF"})) {
        table.use(ModuleId::Motor, kQestaMotor);
        table.use(ModuleId::Iris, kQestaIris);
    }

    if (isAnyProduct({"Qesta-IRLZF", "Wazdel-IRLZF", "Qesta-RIRLZF"}))
        table.use(ModuleId::Led, kFourLeds);

    return table.registerTable();
}

}  // namespace zel
