// The compiled board of the Dufra traffic cameras: FPGA, triggers, snapshots, lamps, lens and the video link.
// SAMPLE DATA: wired to the emulated board, not to a real product, whose own records take their place.
#include <zel/board_info.h>
#include <zel/sd_card.h>

#include "core/boards/board_parts.h"
#include "core/cfg/zel_binEntries.h"

namespace zel {
namespace {

using namespace boards;

constexpr ZEL_RstStateCfg kResetButton = resetButton(60);

constexpr ZEL_IrcutCfg kFilter = ba6208Filter(16, 17);

// Power and network.
constexpr std::array<ZEL_LedCfg, 2> kLeds{gpioLed(1, 69), gpioLed(2, 70)};

constexpr ZEL_AlarmCfg kAlarms = gpioAlarms({0, 1}, {2, 3});

constexpr ZEL_ComPortCfg kSerialPorts = comPorts({comPort(4, 127, ZEL_COM_FUNCTION_PTZ)});

constexpr ZEL_SpfCfg kAudio = ak7755(0);

constexpr ZEL_RtcCfg kClock = rx8010(1);

constexpr ZEL_SdCardCfg kSdCard{.powerGpioCfg = 139, .irqGpioCfg = 140};

constexpr ZEL_FaceBoardCfg kFaceBoard{.mode = 1, .alarmInCnt = 2, .alarmOutCnt = 2};

constexpr std::array<ZEL_SmartIrCfg, 3> kLamps = irLamps<3>({2, 3});

constexpr std::array<ZEL_TempCfg, 2> kThermometer = tmp75(6);

constexpr ZEL_TavroCfg kVideoLink = videoLink(0x16, kNone);

// The supply of the FPGA.
constexpr std::array<ZEL_SpecialPowerOnCfg, 2> kPowerOn = powerList<2>({powerPin(3, 132)});

// The focus motor, an AN41908 on SPI bus 2.
constexpr ZEL_MotorCfg kMotor{
    .type = MotorType::Focus,
    .common = {.chipType = MotorChipType::An41908,
               .spi = {.busId = 2, .cs = 1, .bitLen = 8, .freq = 1000000, .mode = 3, .csPinCfg = {.pinId = kNone}}}};

constexpr ZEL_CoilCfg kCoils = coils({212, 213});

constexpr ZEL_SnapIoCfg kSnapshots = snapshots(220, 221);

constexpr ZEL_MutiAlarmCfg kMultiAlarm = mixAlarms({4});

constexpr ZEL_IrisCfg kIris = dcIris(0);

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
