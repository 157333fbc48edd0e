// The temperature sensors: TMP75, TMP431 and TMP468 on I2C, and the microcontroller's own.
#include <zel/mcu.h>

#include "lib/byte_order.h"
#include "lib/logged_registers.h"
#include "optics/temp/zel_temp.h"

namespace zel {
namespace {

constexpr u32 kFirstConversionMs = 200;

struct I2cSensor {
    I2cSensor(I2cReadStyle style, u32 channel) : regs(style), channel(channel) {}

    LoggedRegisters regs;
    u32 channel;
};

// Null after a logged failure.
const I2cSensor *connect(DriverState &state, const TempBusFields &at, I2cReadStyle style, Site site = {})
{
    I2cSensor *sensor = state.create<I2cSensor>(style, at.channel);
    if (!sensor)
        ZEL_ERROR_AT(site, "Fail to malloc memory");
    return sensor && sensor->regs.create(at.bus, at.address, site) ? sensor : nullptr;
}

namespace tmp75 {

constexpr u8 kTemperature = 0x00;
constexpr SetUpStep kElevenBits{0x01, 0x40, "init tmp75 failed"};
constexpr s32 kCountsPerDegree = 256;

int open(DriverState &state, const TempBusFields &at)
{
    const I2cSensor *sensor = connect(state, at, I2cReadStyle::RepeatedStart);
    if (!sensor)
        return -1;
    return sensor->regs.run(kElevenBits) ? 0 : ZEL_FAIL("Fail to enable TMP75");
}

int readTemp(I2cSensor &sensor, TempValue &value)
{
    std::array<u8, 2> bytes{};
    if (!sensor.regs.read(kTemperature, bytes))
        return -1;
    const s32 counts = static_cast<s16>(loadBe16(bytes));
    value.degrees = counts / kCountsPerDegree;
    value.fraction = counts * 1000 / kCountsPerDegree % 1000;
    return 0;
}

constexpr TempOps kOps{.open = open, .readTemp = onState<readTemp>};

}  // namespace tmp75

namespace tmp431 {

constexpr u8 kLocal = 0x00;
constexpr u8 kRemote = 0x01;
constexpr u32 kRemoteChannel = 1;
constexpr s32 kExtendedRangeOffset = 64;
constexpr SetUpStep kSetUp[] = {
    {0x09, 0x24, "init CfgReg1 failed"},  // the extended range
    {0x25, 0x0F, "init BetaRange failed", kFirstConversionMs},
};

int open(DriverState &state, const TempBusFields &at)
{
    const I2cSensor *sensor = connect(state, at, I2cReadStyle::StopThenStart);
    if (!sensor)
        return -1;
    return sensor->regs.run(kSetUp) ? 0 : ZEL_FAIL("Fail to enable TMP431");
}

int readTemp(I2cSensor &sensor, TempValue &value)
{
    const std::optional<u8> reading = sensor.regs.read8(sensor.channel == kRemoteChannel ? kRemote : kLocal);
    if (!reading)
        return -1;
    value.degrees = *reading - kExtendedRangeOffset;
    value.fraction = 0;
    return 0;
}

constexpr TempOps kOps{.open = open, .readTemp = onState<readTemp>};

}  // namespace tmp431

namespace tmp468 {

constexpr u8 kConfiguration = 0x30;
constexpr u8 kLock = 0xC4;
constexpr u8 kManufacturer = 0xFE;
constexpr u16 kManufacturerId = 0x5449;
constexpr u16 kUnlocked = 0xEB19;
constexpr u16 kLocked = 0x5CA6;
constexpr u16 kAllChannelsOn = 0xFF88;
constexpr u32 kLastChannel = 8;
constexpr s32 kFractionPerSixteenth = 625;

int enable(const LoggedRegisters &regs)
{
    std::array<u8, 2> id{};
    if (!regs.read(kManufacturer, id) || loadBe16(id) != kManufacturerId)
        return ZEL_FAIL("read CfgReg1 failed");
    const auto write = [&](u8 reg, u16 word) { return regs.write(reg, std::array{byteOf(word, 1), byteOf(word, 0)}); };
    if (!write(kLock, kUnlocked) || !write(kConfiguration, kAllChannelsOn) || !write(kLock, kLocked))
        return ZEL_FAIL("init CfgReg1 failed");
    return 0;
}

int open(DriverState &state, const TempBusFields &at)
{
    const I2cSensor *sensor = connect(state, at, I2cReadStyle::RepeatedStart);
    if (!sensor)
        return -1;
    if (enable(sensor->regs) != 0)
        return ZEL_FAIL("Fail to enable TMP468");
    JOQ_msleep(kFirstConversionMs);
    ZEL_INFO("TMP468 init ok");
    return 0;
}

int readTemp(const DriverState &state, TempValue &value)
{
    if (!state)
        return ZEL_FAIL("hi2cDev is NULL");
    const I2cSensor &sensor = state.as<I2cSensor>();
    if (sensor.channel > kLastChannel)
        return ZEL_FAIL("channel error, too big");
    std::array<u8, 2> bytes{};
    if (!sensor.regs.read(sensor.channel, bytes))
        return ZEL_FAIL("Fail to read tmp468");

    const s32 counts = static_cast<s16>(loadBe16(bytes));
    const s32 sixteenths = (counts >> 3) & 0x0F;
    value.degrees = counts >> 7;
    value.fraction = sixteenths > 1 ? sixteenths * kFractionPerSixteenth : 0;
    return 0;
}

constexpr TempOps kOps{.open = open, .readTemp = readTemp, .floored = true};

}  // namespace tmp468

constexpr TempOps kMcuOps{.readTemp = [](const DriverState &, TempValue &value) { return MCU_readTemp(&value); }};

int registerSensor(u32 sensorId, const TempOps &ops, Site site = {})
{
    return ZEL_tempRegister(sensorId, ops) == 0 ? 0 : ZEL_FAIL_AT(site, "Fail to register TEMP");
}

}  // namespace

int ZEL_tmp75Init() { return registerSensor(ZEL_TEMP_TMP75, tmp75::kOps); }
int ZEL_tmp431Init() { return registerSensor(ZEL_TEMP_TMP431, tmp431::kOps); }
int ZEL_tmp468Init() { return registerSensor(ZEL_TEMP_TMP468, tmp468::kOps); }
int ZEL_tmpMcuInit() { return registerSensor(ZEL_TEMP_MCU, kMcuOps); }

// The class holds the sensors' states, and releases them.
int ZEL_tmp75Exit() { return 0; }
int ZEL_tmp431Exit() { return 0; }
int ZEL_tmp468Exit() { return 0; }
int ZEL_tmpMcuExit() { return 0; }

}  // namespace zel
