// The default board's EEPROMs: a CAT24C256 on I2C bus 5, and a GT25C64 on SPI bus 2, chip select 1.
#include <zel/eeprom.h>

#include "tests/chips/eeproms.h"
#include "tests/demo/demo.h"

namespace {

constexpr ZEL_EepromCfg kI2cChip{
    .eepromId = ZEL_EEPROM_CAT24C256, .i2c = {5, 1, 0x54}, .pageSize = 64, .pageCount = 512};
constexpr ZEL_EepromCfg kSpiChip{
    .eepromId = ZEL_EEPROM_GT25C64, .pageSize = 32, .pageCount = 256, .spi = {2, 1, 8, 1000000}};

const demo::Fitting kEeproms([](rig::Board &board) {
    board.attach<rig::Cat24c256>(kI2cChip.i2c.busId, kI2cChip.i2c.address);
    board.attach<rig::Gt25c64>(kSpiChip.spi.busId, kSpiChip.spi.cs);
    board.configure(zel::ModuleId::Eeprom, {kI2cChip, kSpiChip});
});

}  // namespace
