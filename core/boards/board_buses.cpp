// The buses of the emulated board, the one record that every compiled board has alike.
#include "core/boards/board_table.h"

namespace zel {
namespace {

constexpr u32 kSpiBuses = 4;
constexpr u32 kI2cBuses = 9;  // the last is the SoC's own, with the chips that the emulator brings

constexpr ZEL_PlatformCfg emulatedBuses()
{
    ZEL_PlatformCfg buses{};
    for (u32 bus = 0; bus < ZEL_MAX_SPI_BUSES; ++bus)
        buses.spi[bus].params.busId = bus < kSpiBuses ? bus : ZEL_PLATFORM_LIST_END;
    for (u32 bus = 0; bus < ZEL_MAX_I2C_BUSES; ++bus)
        buses.i2c[bus].params.busId = bus < kI2cBuses ? bus : ZEL_PLATFORM_LIST_END;
    return buses;
}

}  // namespace

constexpr ZEL_PlatformCfg kEmulatedBuses = emulatedBuses();

}  // namespace zel
