// The compiled board of the Dufra traffic cameras: FPGA, triggers, snapshots, lamps, lens and the video link.
// SAMPLE DATA: wired to the emulated board, not to a real product, whose own records take their place.
#include <zel/board_info.h>
#include <zel/sd_card.h>

#include "core/boards/board_parts.h"
#include "core/cfg/zel_binEntries.h"

namespace zel {
namespace {

using namespace boards;

constexpr auto &kResetButton = resetButton<60>;

constexpr auto &kFilter = ba6208Filter<16, 17>;

// Power and network.
constexpr auto &kLeds = gpioLeds<69, 70>;

constexpr auto &kAlarms = gpioAlarms<Pins<0, 1>, Pins<2, 3>>;

constexpr auto &kSerialPorts = serialPort<4, 127, ZEL_COM_FUNCTION_PTZ>;

constexpr auto &kAudio = ak7755<0>;

constexpr auto &kClock = rx8010<1>;

constexpr ZEL_SdCardCfg kSdCard{.powerGpioCfg = 139, .irqGpioCfg = 140};

constexpr ZEL_FaceBoardCfg kFaceBoard{.mode = 1, .alarmInCnt = 2, .alarmOutCnt = 2};

constexpr auto &kLamps = irLamps<2, 3>;

constexpr auto &kThermometer = tmp75<6>;

constexpr auto &kVideoLink = videoLink<0x16, kNone>;

// The supply of the FPGA.
constexpr std::array<ZEL_SpecialPowerOnCfg, 2> kPowerOn = powerList<2>({powerPin(3, 132)});

// The focus motor, an AN41908 on SPI bus 2.
constexpr auto &kMotor = focusMotor<MotorChipType::An41908, 1>;

constexpr auto &kCoils = coils<212, 213>;

constexpr auto &kSnapshots = snapshots<220, 221>;

constexpr auto &kMultiAlarm = mixAlarms<4>;

constexpr auto &kIris = dcIris<0>;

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
    record<960>(ModuleId::SmartIr, kLamps),
    record<172>(ModuleId::Wdt, kSocWatchdog),
    record<368>(ModuleId::Temp, kThermometer),
    record<232>(ModuleId::Tavro, kVideoLink),
    record<536>(ModuleId::PowerOn, kPowerOn),
    record<508>(ModuleId::Motor, kMotor),
    record<124>(ModuleId::Coil, kCoils),
    record<836>(ModuleId::Snap, kSnapshots),
    record<224>(ModuleId::MixAlarm, kMultiAlarm),
    record<160>(ModuleId::Iris, kIris),
});

}  // namespace

int ZEL_cfgInit_Dufra(const ZelPdtInfo & /*product*/) { return ZEL_cfgRegister(gCfgAllInfo); }

}  // namespace zel
