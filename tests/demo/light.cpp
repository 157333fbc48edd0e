// The default board's analogue inputs and light sensor, and two IR lamps under a power budget.
#include <zel/adc.h>
#include <zel/ldr.h>
#include <zel/pcm.h>
#include <zel/smart_ir.h>

#include "tests/chips/ads_converters.h"
#include "tests/demo/demo.h"

namespace {

using zel::ModuleId;

const demo::Fitting kInputs([](rig::Board &board) {
    constexpr rig::u32 kBus = 6;
    constexpr rig::u32 kAddress = 0x4d;
    board.soc.setAdc(0, 0x4000'0000);
    board.soc.setAdc(1, 0x8000'0000);
    board.attach<rig::Ads111x>(kBus, kAddress).input = 0x1234;
    board.configure<ZEL_AdcCfg>(
        ModuleId::Adc,
        {
            {.adcId = 0, .type = ZEL_ADC_TYPE_VALUE},
            {.adcId = 1, .type = ZEL_ADC_TYPE_MULTIPLEXED, .selectGpios = {182, 183, 184}, .reference = 33},
            {.type = ZEL_ADC_TYPE_ADS111X, .bus = kBus, .address = kAddress},
        });

    board.soc.setAdc(2, 0xc000'0000);
    board.configure(ModuleId::Ldr, ZEL_LdrCfg{.ldrDrvType = ZEL_LDR_ADC, .thresholdSet = 1, .adc = {2}});
});

const demo::Fitting kLamps([](rig::Board &board) {
    board.configure(ModuleId::Pcm, ZEL_PcmCfg{.totalPower = 150, .smartIrClient = ZEL_PCM_CLIENT_SMART_IR});
    board.configure<ZEL_SmartIrCfg>(
        ModuleId::SmartIr, {
                               {.pwm = {7, 0, 1}, .shutdown = {1, 185, 1}, .use = ZEL_SMARTIR_USE_IR_ONLY},
                               {.pwm = {8, 0, 1}, .minDuty = 2000, .maxDuty = 8000, .use = ZEL_SMARTIR_USE_IR_ONLY},
                           });
});

}  // namespace
