// The descriptors of the board's microcontrollers, and the links that have registered for them.
#include "mcu/class/mcu_registry.h"

#include "core/cfg/zel_cfg.h"
#include "lib/list.h"

namespace zel {
namespace {

constexpr McuOps kNoOps{};

constinit std::array<McuEntry, ZEL_MCU_MAX_COUNT> gEntries{};
constinit u32 gRegistrations = 0;

bool hasValidPorts(const McuInterfaceCfg &cfg, Site site = {})
{
    if (cfg.switchPortsNum > ZEL_MCU_MAX_SWITCH_PORTS) {
        ZEL_ERROR_AT(site, "switchPortsNum too large");
        return false;
    }
    for (const McuSwitchPort &port : atMost(cfg.switchPorts, cfg.switchPortsNum)) {
        if (port.portId > ZEL_MCU_MAX_SWITCH_PORT_ID || port.portNum > ZEL_MCU_MAX_LINK_BITS) {
            ZEL_ERROR_AT(site, "switchPorts portId or portNum too large");
            return false;
        }
    }
    return true;
}

bool claims(const McuInterfaceCfg &cfg, u32 function)
{
    return cfg.routeEnable != 0 && (cfg.routeMask[function / 32] >> function % 32 & 1) != 0;
}

}  // namespace

std::optional<McuDescriptors> ZEL_mcuGetCfg()
{
    const McuDescriptors all = atMost(cfgEntries<McuInterfaceCfg>(ModuleId::Mcu), ZEL_MCU_MAX_COUNT);
    if (all.empty()) {
        ZEL_WARN("Get mcu cfg failed!");
        return std::nullopt;
    }
    if (!hasValidPorts(all.front()))
        return std::nullopt;
    return untilEndMark(all, [](const McuInterfaceCfg &cfg) { return cfg.type == ZEL_MCU_TYPE_END; });
}

int ZEL_mcuRegister(u32 mcuNo, u32 type, const McuOps &ops)
{
    if (mcuNo >= gEntries.size())
        return ZEL_FAIL("mcuNo %u too large !", mcuNo);
    gEntries[mcuNo].type = type;
    gEntries[mcuNo].ops = ops;
    ++gRegistrations;
    return 0;
}

std::optional<McuDescriptors> mcuDescriptors(Site site)
{
    const std::optional<McuDescriptors> descriptors = ZEL_mcuGetCfg();
    if (!descriptors)
        ZEL_ERROR_AT(site, "ZEL_mcuGetCfg is fail!");
    return descriptors;
}

int mcuStartLink(u32 mcuNo, const McuInterfaceCfg &cfg, const McuOps &ops, const char *openError, Site site)
{
    if (ZEL_mcuRegister(mcuNo, cfg.type, ops) != 0)
        return ZEL_FAIL_AT(site, "Fail to register MCU! ");
    if (ops.open && ops.open(cfg) != 0)
        return ZEL_FAIL_AT(site, "%s", openError);
    return 0;
}

int mcuStartFirstLink(McuDescriptors descriptors, u32 interface, const McuOps &ops, const char *openError, Site site)
{
    for (u32 mcuNo = 0; mcuNo < descriptors.size(); ++mcuNo) {
        if (descriptors[mcuNo].interface == interface)
            return mcuStartLink(mcuNo, descriptors[mcuNo], ops, openError, site);
    }
    return 0;
}

std::span<const McuEntry> mcuEntries() { return gEntries; }

std::span<const McuEntry> mcuCountedEntries() { return atMost(gEntries, gRegistrations); }

const McuOps &mcuRouted(u32 function)
{
    const McuDescriptors descriptors = ZEL_mcuGetCfg().value_or(McuDescriptors{});
    for (u32 mcuNo = 0; mcuNo < descriptors.size(); ++mcuNo) {
        if (claims(descriptors[mcuNo], function))
            return gEntries[mcuNo].ops;
    }
    return mcuCurrent();
}

const McuOps *mcuFind(u32 type, u32 index, std::span<const McuEntry> entries)
{
    for (const McuEntry &entry : entries) {
        if (entry.type == type && index-- == 0)
            return &entry.ops;
    }
    return nullptr;
}

const McuOps &mcuOfType(u32 type, u32 index)
{
    const McuOps *ops = mcuFind(type, index);
    return ops ? *ops : kNoOps;
}

}  // namespace zel
