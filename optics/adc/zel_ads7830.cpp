// The ADS7830 converter.
#include <algorithm>

#include "lib/log.h"
#include "optics/adc/adc_chips.h"

namespace zel {
namespace {

constexpr u32 kDefaultAddress = 0x48;
// By input: single-ended, with the internal reference and the converter on.
constexpr std::array<u8, 8> kCommands{0x8C, 0xCC, 0x9C, 0xDC, 0xAC, 0xEC, 0xBC, 0xFC};
constexpr u32 kToFullScale = 0x01010101;

constexpr u8 kLoopOpen = 0;
constexpr u8 kLoop4mA = 49;
constexpr u8 kLoop20mA = 247;

}  // namespace

int Ads7830::ADS_open(u32 bus, u32 input, u32 address)
{
    if (ADS_setCmdByte(input) != 0)
        return ZEL_FAIL("ADS_setCmdByte is Failed!");
    if (address == 0)
        address = kDefaultAddress;
    ZEL_INFO("ADS7830 i2cAddr=0x%x", address);

    if (!device_.create(bus, address))
        return ZEL_FAIL("Fail to init I2C%d Device%d", bus, address);
    if (!ADS_getValue()) {
        device_.release();
        return ZEL_FAIL("Test getValue Failed!");
    }
    return 0;
}

int Ads7830::ADS_close() { return device_.release() ? 0 : ZEL_FAIL("VEM_i2cDevDelete"); }

int Ads7830::ADS_setCmdByte(u32 input)
{
    if (input >= kCommands.size())
        return ZEL_FAIL("ADS Channel over 7");
    command_ = kCommands[input];
    return 0;
}

std::optional<u8> Ads7830::convert() const
{
    if (!device_.send(bytesOf(command_))) {
        ZEL_ERROR("Fail to write");
        ZEL_ERROR("ADS_write is Failed!");
        return std::nullopt;
    }
    u8 result = 0;
    if (!device_.receive(mutableBytesOf(result))) {
        ZEL_ERROR("Fail to read");
        return std::nullopt;
    }
    return result;
}

std::optional<u32> Ads7830::ADS_getValue() const
{
    const std::optional<u8> result = convert();
    return result ? std::optional(*result * kToFullScale) : std::nullopt;
}

std::optional<u32> Ads7830::ADS_get420maValue() const
{
    const std::optional<u8> result = convert();
    if (!result)
        return std::nullopt;
    return *result == kLoopOpen ? kLoopOpen : std::clamp(*result, kLoop4mA, kLoop20mA);
}

}  // namespace zel
