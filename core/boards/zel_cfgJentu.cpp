// The compiled board of the Jentu traffic cameras, which the Kulva cameras share: alarms, climate, modem and power.
// SAMPLE DATA: wired to the emulated board, not to a real product, whose own records take their place.
#include <zel/beep.h>
#include <zel/board_info.h>
#include <zel/heat.h>
#include <zel/modem.h>

#include "core/boards/board_parts.h"

namespace zel {
namespace {

using namespace boards;

constexpr auto &kResetButton = resetButton<60>;

// Power and network.
constexpr auto &kLeds = gpioLeds<69, 70>;

constexpr auto &kAlarms = gpioAlarms<Pins<0, 1>, Pins<2, 3>>;

constexpr auto &kSerialPorts = serialPort<1, 30>;

constexpr auto &kClock = rx8010<1>;

constexpr ZEL_FaceBoardCfg kFaceBoard{.mode = 1, .alarmInCnt = 2, .alarmOutCnt = 2};

// A TMP75 on the housing, which the disk heaters go by.
constexpr auto &kThermometer = tmp75<6>;

constexpr ZEL_3gCfg modems()
{
    ZEL_3gCfg modems{};
    for (ZEL_3gModemCfg &modem : modems.modems)
        modem = {.powerGpioCfg = kNone, .resetGpio = kNone};
    modems.modems[0] = {.powerGpioCfg = 74, .powerLevel = 1, .resetGpio = 65, .resetLevel = 1};
    return modems;
}
constexpr ZEL_3gCfg kModem = modems();

// The supplies of the lens and of the lamps.
constexpr std::array<ZEL_SpecialPowerOnCfg, 3> kPowerOn = powerList<3>({powerPin(1, 130), powerPin(2, 131)});

constexpr ZEL_BeepCfg kBuzzer{.gpio = kNone, .kind = ZEL_BEEP_PWM, .pwmChannel = 5, .pwmActiveLevel = 1};

constexpr auto &kMultiAlarm = mixAlarms<4>;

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
    record<136>(ModuleId::ResetSystem, kWatchdogReboot),
    record<304>(ModuleId::Led, kLeds),
    record<836>(ModuleId::Alarm, kAlarms),
    record<692>(ModuleId::ComPort, kSerialPorts),
    record<184>(ModuleId::Rtc, kClock),
    record<36>(ModuleId::FaceBoard, kFaceBoard),
    record<172>(ModuleId::Wdt, kSocWatchdog),
    record<368>(ModuleId::Temp, kThermometer),
    record<160>(ModuleId::Modem, kModem),
    record<804>(ModuleId::PowerOn, kPowerOn),
    record<200>(ModuleId::Beep, kBuzzer),
    record<224>(ModuleId::MixAlarm, kMultiAlarm),
    record<804>(ModuleId::Heat, kHeaters),
});

// The Kulva cameras add a codec to the same board.
constexpr auto &kAudio = ak7755<0>;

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
