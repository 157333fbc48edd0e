// The compiled board of the Hivra dome cameras: clock, filter, iris, lamps, audio and the analogue HD video link.
#include <zel/adc.h>
#include <zel/audio.h>
#include <zel/ircut.h>
#include <zel/iris.h>
#include <zel/sd_card.h>
#include <zel/smart_ir.h>
#include <zel/tavro.h>

#include "core/boards/board_parts.h"

namespace zel {
namespace {

using namespace boards;

constexpr ZEL_RstStateCfg kResetButton = resetButton(60);

constexpr ZEL_IrcutCfg kFilter{.type = ZEL_IRCUT_BA6208,
                               .bridgeGpios = {16, 17, kNone, kNone},
                               .enableGpio = kNone,
                               .controlGpio = kNone,
                               .irCtlGpio = kNone,
                               .detectorGpios = {kNone, kNone}};

constexpr ZEL_ComPortCfg kSerialPorts = comPorts({comPort(1, 30, ZEL_COM_FUNCTION_PTZ)});

constexpr ZEL_SpfCfg kAudio{
    .codecMask = ZEL_SPF_AK7755,
    .codecs = {{.i2cBus = 0, .i2cAddr = 0x18, .channelCount = 1, .channels = {{ZEL_SPF_INPUT_MIC}}}},
    .controlGpio = kNone,
    .micInBiasVolGpio = kNone};

constexpr ZEL_RtcCfg kClock = rx8010(1);

constexpr ZEL_SdCardCfg kSdCard{.powerGpioCfg = 40, .irqGpioCfg = 41};

constexpr ZEL_SmartIrCfg kNoLight{.type = ZEL_SMARTIR_END};
constexpr std::array<ZEL_SmartIrCfg, 2> kLamps{{
    {.pwm = {.channel = 2, .mode = 0, .activeLevel = 1}, .use = ZEL_SMARTIR_USE_IR_ONLY},
    kNoLight,
}};

constexpr ZEL_AdcCfg kLight{.adcId = 0,
                            .type = ZEL_ADC_TYPE_VALUE,
                            .levelGpio = kNone,
                            .chipGpio = kNone,
                            .selectGpios = {kNone, kNone, kNone}};

constexpr ZEL_TavroCfg kVideoLink{.i2cBus = 0,
                                  .i2cAddr = 0x40,
                                  .intPin = kNone,
                                  .resetPin = kNone,
                                  .voutSwitchGpio = kNone,
                                  .lightSenGpio = kNone,
                                  .outSelPinA = kNone,
                                  .adaptGpio = kNone,
                                  .outSelPinB = kNone,
                                  .boardStateByte = 1,
                                  .chipType = ZEL_TAVRO_CHIP_TRANSMITTER,
                                  .chipResetPin = 0x16,
                                  .chipResetLevel = 0,
                                  .extraPin = kNone};

constexpr ZEL_IrisCfg kIris{
    .irisType = ZEL_IRIS_TYPE_DC, .devType = ZEL_IRIS_DEV_PWM, .pwm = {.channel = 0, .mode = 0, .activeLevel = 1}};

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
