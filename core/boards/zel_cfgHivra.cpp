// The compiled board of the Hivra dome cameras: clock, filter, iris, lamps, audio and the analogue HD video link.
// SAMPLE DATA: wired to the emulated board, not to a real product, whose own records take their place.
#include <zel/adc.h>
#include <zel/sd_card.h>

#include "core/boards/board_parts.h"

namespace zel {
namespace {

using namespace boards;

constexpr ZEL_RstStateCfg kResetButton = resetButton(60);

constexpr ZEL_IrcutCfg kFilter = ba6208Filter(16, 17);

constexpr ZEL_ComPortCfg kSerialPorts = comPorts({comPort(1, 30, ZEL_COM_FUNCTION_PTZ)});

constexpr ZEL_SpfCfg kAudio = ak7755(0);

// The SoC keeps the time.
constexpr ZEL_RtcCfg kClock{.type = ZEL_RTC_SOC, .secondType = ZEL_RTC_NONE, .secondTypeMode = 0};

constexpr ZEL_SdCardCfg kSdCard{.powerGpioCfg = 40, .irqGpioCfg = 41};

constexpr std::array<ZEL_SmartIrCfg, 2> kLamps = irLamps<2>({2});

constexpr ZEL_AdcCfg kLight{.adcId = 0,
                            .type = ZEL_ADC_TYPE_VALUE,
                            .levelGpio = kNone,
                            .chipGpio = kNone,
                            .selectGpios = {kNone, kNone, kNone}};

constexpr ZEL_TavroCfg kVideoLink = videoLink(0x16, kNone);

constexpr ZEL_IrisCfg kIris = dcIris(0);

constexpr ZEL_CfgAllInfo gCfgAllInfo = boardTable({
    record<8000>(ModuleId::Platform, kEmulatedBuses),
    record<140>(ModuleId::ResetState, kResetButton),
    record<136>(ModuleId::ResetSystem, kWatchdogReboot),
    record<176>(ModuleId::Ircut, kFilter),
    record<692>(ModuleId::ComPort, kSerialPorts),
    record<148>(ModuleId::Audio, kAudio),
    record<184>(ModuleId::Rtc, kClock),
    record<20>(ModuleId::SdCard, kSdCard),
    record<640>(ModuleId::SmartIr, kLamps),
    record<172>(ModuleId::Wdt, kSocWatchdog),
    record<64>(ModuleId::Adc, kLight),
    record<232>(ModuleId::Tavro, kVideoLink),
    record<160>(ModuleId::Iris, kIris),
});

}  // namespace

int ZEL_cfgInit_Hivra(const ZelPdtInfo & /*product*/) { return ZEL_cfgRegister(gCfgAllInfo); }

}  // namespace zel
