// The compiled board of the Hivra dome cameras: clock, filter, iris, lamps, audio and the analogue HD video link.
// SAMPLE DATA: wired to the emulated board, not to a real product, whose own records take their place.
#include <zel/adc.h>
#include <zel/sd_card.h>

#include "core/boards/board_parts.h"

namespace zel {
namespace {

using namespace boards;

constexpr auto &kResetButton = resetButton<60>;

constexpr auto &kFilter = ba6208Filter<16, 17>;

constexpr auto &kSerialPorts = serialPort<1, 30, ZEL_COM_FUNCTION_PTZ>;

constexpr auto &kAudio = ak7755<0>;

// The SoC keeps the time.
constexpr ZEL_RtcCfg kClock{.type = ZEL_RTC_SOC, .secondType = ZEL_RTC_NONE, .secondTypeMode = 0};

constexpr ZEL_SdCardCfg kSdCard{.powerGpioCfg = 40, .irqGpioCfg = 41};

constexpr auto &kLamps = irLamps<2>;

constexpr ZEL_AdcCfg kLight{.adcId = 0,
                            .type = ZEL_ADC_TYPE_VALUE,
                            .levelGpio = kNone,
                            .chipGpio = kNone,
                            .selectGpios = {kNone, kNone, kNone}};

constexpr auto &kVideoLink = videoLink<0x16, kNone>;

constexpr auto &kIris = dcIris<0>;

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
