// The HTPA thermopile array: a sensor and its calibration EEPROM, on two addresses of one bus.
#include <algorithm>

#include "lib/byte_order.h"
#include "lib/module_state.h"
#include "lib/user_ptr.h"
#include "optics/radiometry/thermal_array.h"
#include "optics/radiometry/zel_radioMetryModule.h"

namespace zel {
namespace {

constexpr u32 kEepromBusAddress = 0x50;
constexpr u16 kEepromId = 0x0074;

struct Htpa {
    I2cDevice sensor;
    I2cDevice eeprom;
    RadioReply rawData;
};
constinit ModuleState<Htpa> gHTPA_I2CObj;  // exists while the chip is open

int HTPA_readI2C(u8 reg, MutableBytes bytes)
{
    return gHTPA_I2CObj->sensor.sendThenReceive(bytesOf(reg), bytes) ? 0 : ZEL_FAIL("Fail to read");
}

int HTPA_writeI2C(u8 reg, u8 value)
{
    return gHTPA_I2CObj->sensor.send(std::array{reg, value}) ? 0 : ZEL_FAIL("Fail to write");
}

int HTPA_readI2CToEerom(u16 address, MutableBytes bytes)
{
    const std::array request{byteOf(address, 1), byteOf(address, 0)};
    return gHTPA_I2CObj->eeprom.sendThenReceive(request, bytes) ? 0 : ZEL_FAIL("Fail to read");
}

// Only the EEPROM has to answer, with any value.
int HTPA_checkId()
{
    u8 id = 0;
    if (HTPA_readI2CToEerom(kEepromId, mutableBytesOf(id)) != 0)
        return ZEL_FAIL("HTPA_checkId fail");
    if (id != 0)
        ZEL_INFO("HTPA  ID:%d", id);
    return 0;
}

int HTPA_open(const ZEL_RadioCfg &cfg)
{
    if (!radioEntrySuits(cfg, ZEL_RADIO_HTPA))
        return -1;

    auto chip = gHTPA_I2CObj.start();
    if (!radioCreateDevice(chip->sensor, cfg.i2c) ||
        !radioCreateDevice(chip->eeprom, {cfg.i2c.busId, cfg.i2c.mode, kEepromBusAddress}))
        return ZEL_FAIL("HTPA_I2CBusInit fail");
    return chip->rawData.allocate() && HTPA_checkId() == 0 ? chip.commit() : -1;
}

int HTPA_close()
{
    gHTPA_I2CObj.reset();
    return 0;
}

// Room for the request's data in a cleared block. Empty for a request that is refused.
MutableBytes beginRequest(const RadioMetryRawParam &request, Site site = {})
{
    if (request.buffer == 0 || request.length == 0) {
        radioRefuseBuffer(site);
        return {};
    }
    if (!gHTPA_I2CObj) {
        ZEL_ERROR_AT(site, "gHTPA_I2CObj.rawData is NULL !");
        return {};
    }
    const u32 count = std::min(request.length, ZEL_RADIO_MAX_DATA);
    return {gHTPA_I2CObj->rawData.begin(count).bytes, count};
}

int HTPA_readRaw(const RadioMetryRawParam &request)
{
    const MutableBytes bytes = beginRequest(request);
    if (bytes.empty())
        return -1;
    if (HTPA_readI2C(request.address, bytes) != 0)
        return ZEL_FAIL("HTPA_readI2C read error");
    return gHTPA_I2CObj->rawData.sendTo(request.buffer);
}

// A register takes one byte, so only the first is sent.
int HTPA_writeRaw(const RadioMetryRawParam &request)
{
    const MutableBytes bytes = beginRequest(request);
    if (bytes.empty() || !UserPtr(request.buffer).readBytes(bytes))
        return -1;
    return HTPA_writeI2C(request.address, bytes[0]) == 0 ? 0 : ZEL_FAIL("HTPA wirte error");
}

int HTPA_readEepromData(const RadioMetryRawParam &request)
{
    const MutableBytes bytes = beginRequest(request);
    if (bytes.empty() || HTPA_readI2CToEerom(request.address, bytes) != 0)
        return -1;
    return gHTPA_I2CObj->rawData.sendTo(request.buffer);
}

constexpr RadioMetryModuleOps kOps{
    .open = HTPA_open,
    .close = HTPA_close,
    .readRaw = HTPA_readRaw,
    .writeRaw = HTPA_writeRaw,
    .readEepromData = HTPA_readEepromData,
};

}  // namespace

int ZEL_HTPAInit()
{
    return ZEL_radioMetryModuleRegister(ZEL_RADIO_HTPA, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register HTPA");
}

int ZEL_HTPAExit() { return HTPA_close(); }

}  // namespace zel
