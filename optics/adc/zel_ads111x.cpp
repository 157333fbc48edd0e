// The ADS111x converters.
#include "lib/log.h"
#include "optics/adc/adc_chips.h"

namespace zel {
namespace {

constexpr u8 kRegConversion = 0x00;
constexpr u8 kRegConfig = 0x01;
constexpr u16 kConfigContinuous = 0x0483;

}  // namespace

int Ads111x::ADS111X_open(u32 bus, u32 address)
{
    ZEL_INFO("ADS111X, busId %d address %d", bus, address);
    if (!regs_.create(bus, address))
        return ZEL_FAIL("Fail to init I2C%d Device%d", bus, address);
    if (!regs_.writeBe16(kRegConfig, kConfigContinuous)) {
        regs_.release();
        ZEL_ERROR("Fail to write");
        return ZEL_FAIL("init ADS111X failed");
    }
    ZEL_INFO("ADS111X open ok.");
    return 0;
}

std::optional<u32> Ads111x::ADS111X_getValue() const
{
    const std::optional<u16> value = regs_.readBe16(kRegConversion);
    if (!value) {
        ZEL_ERROR("Fail to read");
        ZEL_ERROR("Fail to read ADS111X");
    }
    return value;
}

}  // namespace zel
