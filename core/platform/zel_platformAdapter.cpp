// The one pin that a few products need set up, and that no configuration record describes.
#include "core/platform/zel_platformAdapter.h"

#include "core/hwid/zel_hwid.h"
#include "lib/gpio.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr int kAdaptedChip = 31;
constexpr Gpio kInputPin(76);
constexpr Gpio kLowPin(11);

constexpr std::string_view kOmuInputProducts[] = {
#include "core/platform/data/omu_input_products.inc"
};
constexpr std::string_view kEluLowProducts[] = {
#include "core/platform/data/elu_low_products.inc"
};
constexpr std::string_view kEluInputProducts[] = {
#include "core/platform/data/elu_input_products.inc"
};

constinit ModuleState<Pin> gAdaptedPin;

bool claim(Gpio gpio, u32 direction, Site site = {})
{
    auto pin = gAdaptedPin.start();
    if (!pin->claim(gpio, direction)) {
        ZEL_ERROR_AT(site, "VEM_gpioGetPin failed!");
        return false;
    }
    pin.commit();
    return true;
}

void ZEL_omuHi3519Adapter()
{
    if (isAnyProduct(kOmuInputProducts))
        claim(kInputPin, VEM_GPIO_INPUT);
}

void ZEL_eluHi3519Adapter()
{
    if (isAnyProduct(kEluLowProducts)) {
        if (claim(kLowPin, VEM_GPIO_OUTPUT))
            kLowPin.set(0);
    } else if (isAnyProduct(kEluInputProducts)) {
        claim(kInputPin, VEM_GPIO_INPUT);
    }
}

}  // namespace

int ZEL_platformAdapter()
{
    if (ZEL_getHwidInfo(HwidInfo::ChipValue) != kAdaptedChip)
        return 0;
    if (productLine() == ZEL_PRDT_LINE_OMU)
        ZEL_omuHi3519Adapter();
    else if (productLine() == ZEL_PRDT_LINE_ELU)
        ZEL_eluHi3519Adapter();
    return 0;
}

// The pin keeps its direction and level.
int ZEL_platformAdapterExit()
{
    gAdaptedPin.reset();
    return 0;
}

}  // namespace zel
