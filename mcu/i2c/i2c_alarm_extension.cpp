// The small microcontrollers on I2C that add alarm inputs and outputs. Applications speak to them in raw messages.
#include "lib/i2c.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "mcu/generic/mcu_frame.h"
#include "mcu/i2c/zel_mcuI2c.h"

namespace zel {
namespace {

constexpr u32 kTimeoutMs = 1000;
constexpr u32 kVersionReplySize = 15;
constexpr std::array<u8, 4> kVersionDigitOffsets{0, 11, 12, 14};

using Version = std::array<u8, kVersionDigitOffsets.size()>;

struct AlarmMcu {
    I2cDevice device;
    u32 address = 0;
};

struct AlarmMcus {
    std::array<AlarmMcu, ZEL_MCU_MAX_COUNT> mcus;
    u32 multAlarmMcuCnt = 0;
    bool upgrading = false;
    Version version{};  // of the first; zeros until it has been read
};

constinit ModuleState<AlarmMcus> gI2cMultAlarmObj;

int transfer(u32 addr, const VEM_I2cMsg &message, const char *error, Site site = {})
{
    const AlarmMcu *mcu = findEntry(atMost(gI2cMultAlarmObj->mcus, gI2cMultAlarmObj->multAlarmMcuCnt),
                                    [=](const AlarmMcu &candidate) { return candidate.address == addr; });
    if (!mcu)
        return ZEL_FAIL_AT(site, "addr %x is not exist!", addr);
    return mcu->device.transfer(message) ? 0 : ZEL_FAIL_AT(site, "%s", error);
}

int MCUI2C_MultAlarmRawRead(u32 addr, MutableBytes bytes)
{
    const int result = transfer(addr, i2cRead(bytes, kTimeoutMs), "MCUI2C_MulAlarmRawRead fail ");
    return result == 0 ? static_cast<int>(bytes.size()) : result;
}

int MCUI2C_MultAlarmRawWrite(u32 addr, Bytes bytes)
{
    const int result = transfer(addr, i2cWrite(bytes, kTimeoutMs), "MCUI2C_MulAlarmRawWrite fail ");
    return result == 0 ? static_cast<int>(bytes.size()) : result;
}

int MCUI2C_MultAlarmUpgradeStart(u32)
{
    gI2cMultAlarmObj->upgrading = true;
    ZEL_INFO("MCUI2C_MulAlarmUpgrade Is Start");
    return 0;
}

int MCUI2C_MultAlarmUpgradeEnd()
{
    gI2cMultAlarmObj->upgrading = false;
    gI2cMultAlarmObj->version = {};
    ZEL_INFO("MCUI2C_MulAlarmUpgrade Is End");
    return 0;
}

int MCUI2C_MultAlarmGetSoftwareVer(Version &version)
{
    if (gI2cMultAlarmObj->multAlarmMcuCnt == 0)
        return ZEL_FAIL("multAlarmMcuCnt is zero!");

    // The firmware expects its own address as the first data byte.
    const u32 address = gI2cMultAlarmObj->mcus.front().address;
    std::array<u8, 7> request{byteOf(address, 0), 0xFF, 0x5A, 0x0C, 0x04, 0x00};
    request.back() = byteSum(request);
    if (MCUI2C_MultAlarmRawWrite(address, request) < 0)
        return ZEL_FAIL("MCUI2C_MultAlarmRawWrite FAIL!");

    std::array<u8, kVersionReplySize> reply{};
    if (MCUI2C_MultAlarmRawRead(address, reply) < 0)
        return ZEL_FAIL("MCUI2C_MultAlarmRawRead FAIL!");
    std::ranges::transform(kVersionDigitOffsets, version.begin(), [&](u8 offset) { return reply[offset] - '0'; });
    return 0;
}

int MCUI2C_MultAlarmGetMcuVersion(MutableBytes buffer)
{
    Version &version = gI2cMultAlarmObj->version;
    if (buffer.size() < version.size() || (version == Version{} && MCUI2C_MultAlarmGetSoftwareVer(version) != 0))
        return -1;
    std::ranges::copy(version, buffer.begin());
    return 0;
}

// Adds one. There is room, as it runs at most once for each descriptor.
int MCUI2C_MultAlarmOpen(const McuInterfaceCfg &cfg)
{
    if (!gI2cMultAlarmObj)
        gI2cMultAlarmObj.start().commit();

    AlarmMcu &mcu = gI2cMultAlarmObj->mcus[gI2cMultAlarmObj->multAlarmMcuCnt];
    if (!mcu.device.create(cfg.i2c.device))
        return ZEL_FAIL("VEM_i2cDevCreate failed !");
    mcu.address = cfg.i2c.device.address;
    ZEL_INFO("MCUI2C_MulAlarmOpen address = %x ok!", mcu.address);
    ++gI2cMultAlarmObj->multAlarmMcuCnt;
    return 0;
}

int MCUI2C_MultAlarmClose()
{
    gI2cMultAlarmObj.reset();
    return 0;
}

}  // namespace

bool MCUI2C_MultAlarmGetUpgradeFlag()
{
    const auto mcus = gI2cMultAlarmObj.use();
    return mcus && mcus->upgrading;
}

void MCUI2C_MultAlarmOptSet(McuOps &ops)
{
    ops.open = MCUI2C_MultAlarmOpen;
    ops.close = MCUI2C_MultAlarmClose;
    ops.rawRead = whileOpen<gI2cMultAlarmObj, MCUI2C_MultAlarmRawRead>;
    ops.rawWrite = whileOpen<gI2cMultAlarmObj, MCUI2C_MultAlarmRawWrite>;
    ops.upgradeStart = whileOpen<gI2cMultAlarmObj, MCUI2C_MultAlarmUpgradeStart>;
    ops.upgradeEnd = whileOpen<gI2cMultAlarmObj, MCUI2C_MultAlarmUpgradeEnd>;
    ops.getMcuVertion = whileOpen<gI2cMultAlarmObj, MCUI2C_MultAlarmGetMcuVersion>;
}

}  // namespace zel
