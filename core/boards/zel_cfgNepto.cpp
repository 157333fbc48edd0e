// The compiled board of the Nepto access-control terminals: indicator LEDs, lamps, light sensor, audio and clock.
// SAMPLE DATA: wired to the emulated board, not to a real product, whose own records take their place.
#include <zel/board_info.h>
#include <zel/ldr.h>
#include <zel/misc.h>
#include <zel/sd_card.h>

#include "core/boards/board_parts.h"
#include "core/cfg/zel_binEntries.h"
#include "lib/log.h"

namespace zel {
namespace {

using namespace boards;

// Identifier 59 has no name and no reader; the terminal carries the record for applications of its own.
struct TerminalRecord {
    u8 bytes[256];
};

constexpr auto &kResetButton = resetButton<60>;

constexpr auto &kFilter = ba6208Filter<16, 17>;

// Power, network, card, door and alarm.
constexpr auto &kLeds = gpioLeds<69, 70, 71, 72, 73>;

constexpr auto &kSerialPorts = serialPort<1, 30>;

constexpr auto &kAudio = ak7755<0>;

constexpr auto &kClock = rx8010<1>;

constexpr ZEL_SdCardCfg kSdCard{.powerGpioCfg = 40, .irqGpioCfg = 41};

constexpr ZEL_FaceBoardCfg kFaceBoard{.mode = 1, .alarmInCnt = 1, .alarmOutCnt = 1};

constexpr auto &kLamps = irLamps<2>;

constexpr TerminalRecord kTerminal{};

constexpr std::array<ZEL_BpCfg, 2> kDisplayPower{};

constexpr ZEL_LdrCfg kLightSensor{.ldrDrvType = ZEL_LDR_ADC, .thresholdSet = 1, .adc = {.adcId = 2}};

constexpr NetlinkCfg kNetlink{};
constexpr ZEL_DevCfgInfo kDevCfg{.value = 1};

constexpr ZEL_CfgAllInfo gCfgAllInfo = boardTable({
    record<8000>(ModuleId::Platform, kEmulatedBuses),
    record<140>(ModuleId::ResetState, kResetButton),
    record<136>(ModuleId::ResetSystem, kWatchdogReboot),
    record<176>(ModuleId::Ircut, kFilter),
    record<760>(ModuleId::Led, kLeds),
    record<692>(ModuleId::ComPort, kSerialPorts),
    record<148>(ModuleId::Audio, kAudio),
    record<184>(ModuleId::Rtc, kClock),
    record<20>(ModuleId::SdCard, kSdCard),
    record<36>(ModuleId::FaceBoard, kFaceBoard),
    record<640>(ModuleId::SmartIr, kLamps),
    record<172>(ModuleId::Wdt, kSocWatchdog),
    record<256>(ModuleId{59}, kTerminal),
    record<200>(ModuleId::DispPower, kDisplayPower),
    record<264>(ModuleId::Ldr, kLightSensor),
    record<28>(ModuleId::Netlink, kNetlink),
    record<32>(ModuleId::DevCfgInfo, kDevCfg),
});

}  // namespace

// The terminal takes out what its identification says it lacks.
int ZEL_cfgInit_Nepto(const ZelPdtInfo & /*product*/)
{
    BoardTable table(gCfgAllInfo);
    ZEL_cfgCutdown(table);
    ZEL_INFO("ZEL_cfgInit_Nepto cfg init");
    return table.registerTable();
}

}  // namespace zel
