// The buses of the emulated board, the one record that every compiled board has alike. Linux routes their pins.
// SAMPLE DATA: wired to the emulated board, not to a real product, whose own records take their place.
#include "core/boards/board_table.h"

namespace zel {
namespace {

constexpr u32 kSpiBuses = 4;
constexpr u32 kI2cBuses = 9;  // the last is the SoC's own, with the chips that the emulator brings

constexpr ZEL_PlatformCfg emulatedBuses()
{
    ZEL_PlatformCfg buses{};
    for (u32 bus = 0; bus < ZEL_MAX_SPI_BUSES; ++bus) {
        ZEL_SpiBusCfg &spi = buses.spi[bus];
        spi.params.busId = bus < kSpiBuses ? bus : ZEL_PLATFORM_LIST_END;
        for (VEM_PinCfg &pin : spi.params.pins)
            pin.pinId = VEM_GPIO_NONE;
        for (ZEL_ChipSelectCfg &chipSelect : spi.chipSelects)
            chipSelect.gpio = VEM_GPIO_NONE;
    }
    for (u32 bus = 0; bus < ZEL_MAX_I2C_BUSES; ++bus) {
        ZEL_I2cBusCfg &i2c = buses.i2c[bus];
        i2c.params.busId = bus < kI2cBuses ? bus : ZEL_PLATFORM_LIST_END;
        for (VEM_PinCfg &pin : i2c.params.pins)
            pin.pinId = VEM_GPIO_NONE;
    }
    return buses;
}

}  // namespace

constexpr ZEL_PlatformCfg kEmulatedBuses = emulatedBuses();

}  // namespace zel
