// The compiled board of the Hivra dome cameras: clock, filter, iris, lamps, audio and the analogue HD video link.
#include <zel/adc.h>
#include <zel/audio.h>
#include <zel/com.h>
#include <zel/ircut.h>
#include <zel/iris.h>
#include <zel/reset.h>
#include <zel/rtc.h>
#include <zel/sd_card.h>
#include <zel/smart_ir.h>
#include <zel/tavro.h>
#include <zel/wdt.h>

#include "core/boards/board_table.h"

namespace zel {
namespace {

constexpr u16 kNone = VEM_GPIO_NONE;

constexpr ZEL_RstStateCfg kResetButton{.gpio = 60, .level = 0, .mode = ZEL_RESET_ONE_PIN, .gpio2 = kNone};
constexpr ZEL_RstSysCfg kReboot{.type = ZEL_REBOOT_WATCHDOG, .gpio = kNone};

constexpr ZEL_IrcutCfg kFilter{.type = ZEL_IRCUT_BA6208,
                               .bridgeGpios = {16, 17, kNone, kNone},
                               .enableGpio = kNone,
                               .controlGpio = kNone,
                               .irCtlGpio = kNone,
                               .detectorGpios = {kNone, kNone}};

constexpr ZEL_ComPortCfg serialPorts()
{
    ZEL_ComPortCfg ports{};
    for (ZEL_ComPort &port : ports.ports)
        port = {.lines = {{kNone}, {kNone}}, .rs485Gpio = kNone, .portId = ZEL_COM_PORT_END, .changeGpio = kNone};
    ports.ports[0] = {.lines = {{kNone}, {kNone}},
                      .rs485Gpio = 30,
                      .function = ZEL_COM_FUNCTION_PTZ,
                      .portId = 1,
                      .changeGpio = kNone};
    return ports;
}
constexpr ZEL_ComPortCfg kSerialPorts = serialPorts();

constexpr ZEL_SpfCfg kAudio{
    .codecMask = ZEL_SPF_AK7755,
    .codecs = {{.i2cBus = 0, .i2cAddr = 0x18, .channelCount = 1, .channels = {{ZEL_SPF_INPUT_MIC}}}},
    .controlGpio = kNone,
    .micInBiasVolGpio = kNone};

constexpr ZEL_RtcCfg kClock{.type = ZEL_RTC_RX8010, .first = {1}, .secondType = ZEL_RTC_NONE, .secondTypeMode = 0};

constexpr ZEL_SdCardCfg kSdCard{.powerGpioCfg = 40, .irqGpioCfg = 41};

constexpr ZEL_SmartIrCfg kNoLight{.type = ZEL_SMARTIR_END};
constexpr std::array<ZEL_SmartIrCfg, 2> kLamps{{
    {.pwm = {.channel = 2, .mode = 0, .activeLevel = 1}, .use = ZEL_SMARTIR_USE_IR_ONLY},
    kNoLight,
}};

constexpr ZEL_WdtCfg kWatchdog{.typeMask = 1 << ZEL_WDT_SOC, .feedGpio = kNone};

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
    record<136>(ModuleId::ResetSystem, kReboot),
    record<176>(ModuleId::Ircut, kFilter),
    record<692>(ModuleId::ComPort, kSerialPorts),
    record<148>(ModuleId::Audio, kAudio),
    record<184>(ModuleId::Rtc, kClock),
    record<20>(ModuleId::SdCard, kSdCard),
    record<640>(ModuleId::SmartIr, kLamps),
    record<172>(ModuleId::Wdt, kWatchdog),
    record<64>(ModuleId::Adc, kLight),
    record<232>(ModuleId::Tavro, kVideoLink),
    record<160>(ModuleId::Iris, kIris),
});

}  // namespace

int ZEL_cfgInit_Hivra(const ZelPdtInfo & /*product*/) { return ZEL_cfgRegister(gCfgAllInfo); }

}  // namespace zel
