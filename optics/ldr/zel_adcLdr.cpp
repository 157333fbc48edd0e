// A light-dependent resistor on an input of the SoC's ADC.
#include "lib/adc.h"
#include "lib/list.h"
#include "lib/log.h"
#include "optics/ldr/zel_ldr.h"

namespace zel {
namespace {

struct Thresholds {
    u32 set;
    u32 low;
    u32 high;
    u32 hysteresis;  // only a margin: a state does not depend on the one before
};

constexpr Thresholds kThresholds[] = {
    {1, 0x3E0F83E0, 0xBA2E8BA2, 0x07C1F07C},
    {2, 0x4B12C4B0, 0x9502F900, 0x0E38E38E},
};

struct AdcLdr {
    const Thresholds *thresholds;  // null: the state is the reading
    Adc input;
};

u32 classify(u32 reading, const Thresholds &limits)
{
    if (reading >= limits.high - limits.hysteresis)
        return ZEL_LDR_STATE_HIGH;
    const bool nearLow = reading >= limits.low - limits.hysteresis && reading <= limits.low + limits.hysteresis;
    return nearLow ? ZEL_LDR_STATE_LOW : ZEL_LDR_STATE_UNDECIDED;
}

int ADC_ldrCreate(const ZEL_LdrCfg &cfg, DriverState &sensor)
{
    auto *ldr = sensor.create<AdcLdr>(findEntry(kThresholds, [&](const auto &t) { return t.set == cfg.thresholdSet; }));
    if (!ldr)
        return ZEL_FAIL("adc ldr alloc failed!");
    if (!ldr->input.create(cfg.adc))
        return ZEL_FAIL("VEM_adcCreate err!");
    return ldr->input.start(cfg.startSetting) ? 0 : ZEL_FAIL("VEM_adcStart err!");
}

int ADC_ldrGetState(AdcLdr &ldr, LdrParam &param)
{
    const std::optional<u32> reading = ldr.input.read();
    if (!reading)
        return ZEL_FAIL("VEM_adcGetVolt err!");
    param.state = ldr.thresholds ? classify(*reading, *ldr.thresholds) : *reading;
    return 0;
}

int ADC_ldrGetValue(AdcLdr &ldr, LdrParam &param)
{
    const std::optional<u32> reading = ldr.input.read();
    if (!reading)
        return ZEL_FAIL("VEM_adcGetVolt err!");
    param.value = *reading;
    return 0;
}

constexpr LdrOps kOps{ADC_ldrCreate, onState<ADC_ldrGetState>, onState<ADC_ldrGetValue>};

}  // namespace

int ZEL_adcLdrInit() { return ZEL_ldrRegister(ZEL_LDR_ADC, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register ldrdev"); }

int ZEL_adcLdrExit() { return 0; }

}  // namespace zel
