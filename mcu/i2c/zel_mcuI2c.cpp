// Starts a link for each I2C descriptor, by its subtype, and stops them again.
#include "mcu/i2c/zel_mcuI2c.h"

#include "lib/list.h"

namespace zel {
namespace {

struct Subtype {
    u32 subtype;
    void (*optSet)(McuOps &ops);
    bool servesSeveral;  // its open may be called for more than one descriptor
};

constexpr Subtype kSubtypes[] = {
    {ZEL_MCU_I2C_GENERIC, MCUI2C_GenericOptSet, false},
    {ZEL_MCU_I2C_TW8825, MCUI2C_TW88xxOptSet, true},
    {ZEL_MCU_I2C_TW8836, MCUI2C_TW88xxOptSet, true},
    {ZEL_MCU_I2C_ALARM_EXTENSION, MCUI2C_MultAlarmOptSet, true},
};

// The close of each driver that was started, at the position of its first descriptor.
constinit std::array<int (*)(), ZEL_MCU_MAX_COUNT> gCloses{};

int logVersion(const McuOps &ops, Site site)
{
    std::array<s8, 10> version{};
    if (ops.getMcuVertion && ops.getMcuVertion(mutableBytesOf(version)) != 0)
        return ZEL_FAIL_AT(site, "MCUI2C get softVersion fail!");
    ZEL_INFO("mcuSoftwareVer: V%02d %02d %02d %02d ", version[0], version[1], version[2], version[3]);
    return 0;
}

// A descriptor that no driver can take is skipped, and is no failure.
int startDescriptor(u32 mcuNo, const McuInterfaceCfg &cfg, Site site = {})
{
    const Subtype *driver = findEntry(kSubtypes, [&](const Subtype &row) { return row.subtype == cfg.i2c.subtype; });
    if (!driver) {
        ZEL_ERROR_AT(site, "not support type.");
        return 0;
    }

    McuOps ops{};
    driver->optSet(ops);
    if (!contains(gCloses, ops.close)) {
        gCloses[mcuNo] = ops.close;
    } else if (!driver->servesSeveral) {
        ZEL_ERROR_AT(site, "Only one MCU of subtype %u is supported !", cfg.i2c.subtype);
        return 0;
    }
    return mcuStartLink(mcuNo, cfg, ops, "MCUI2C_open is fail!", site) == 0 ? logVersion(ops, site) : -1;
}

}  // namespace

int ZEL_mcuI2cInit()
{
    const std::optional<McuDescriptors> descriptors = mcuDescriptors();
    if (!descriptors)
        return -1;
    for (u32 mcuNo = 0; const McuInterfaceCfg &cfg : *descriptors) {
        if (cfg.interface == ZEL_MCU_INTERFACE_I2C && startDescriptor(mcuNo, cfg) != 0)
            return -1;
        ++mcuNo;
    }
    return 0;
}

int ZEL_mcuI2cExit()
{
    for (u32 mcuNo = gCloses.size(); mcuNo-- > 0;) {
        if (const auto close = std::exchange(gCloses[mcuNo], nullptr))
            close();
    }
    return 0;
}

}  // namespace zel
