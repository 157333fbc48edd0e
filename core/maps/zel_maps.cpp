// /dev/zelChnMap and /dev/zelCommMap: each publishes one table of the configuration.
#include "core/maps/zel_maps.h"

#include <zel/maps.h>

#include <algorithm>

#include "core/cfg/zel_cfg.h"
#include "core/hwid/zel_hwid.h"
#include "lib/char_device.h"
#include "lib/memory.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr CopyErrors kCopyErrors{.toUser = "JOQ_memCopyToUser err !"};

template <class Entry, u32 GetCount, u32 GetEntries>
struct Map {
    [[nodiscard]] bool keep(std::span<const Entry> table, Site site = {})
    {
        if (!entries.allocate(table.size())) {
            ZEL_ERROR_AT(site, "Fail to malloc memory !");
            return false;
        }
        std::ranges::copy(table, entries.begin());
        return true;
    }

    static int ioctl(DeviceFile file, u32 command, UserPtr argument)
    {
        const Buffer<Entry> &entries = file.userData<Map>().entries;
        const IoctlArg arg(argument, kCopyErrors);
        switch (command) {
        case GetCount:
            return arg.reply(entries.size());
        case GetEntries:
            return arg.writeBytes(bytesOfAll(entries.span())) ? 0 : -1;
        default:
            return -1;
        }
    }

    Buffer<Entry> entries;
    CharDevice device;
};

using ChnMap = Map<ZEL_ChnMapCfg, ZEL_CHN_MAP_GET_COUNT, ZEL_CHN_MAP_GET_ENTRIES>;
using CommMap = Map<ZEL_CommMapCfg, ZEL_COMM_MAP_GET_COUNT, ZEL_COMM_MAP_GET_ENTRIES>;

constinit ModuleState<ChnMap> gChnMapObj;
constinit ModuleState<CommMap> gCommMapObj;

constexpr DeviceOps gChnMapCdevOps{.ioctl = ChnMap::ioctl};
constexpr DeviceOps gCommMapCdevOps{.ioctl = CommMap::ioctl};

}  // namespace

int ZEL_chnMapInit()
{
    if (ZEL_getHwidInfo(HwidInfo::VideoChannels) <= 0) {
        ZEL_WARN("No video channel for chnMap !");
        return 0;
    }

    const ZEL_ChnMapCfg defaultEntry{.chipValue = static_cast<u8>(ZEL_getHwidInfo(HwidInfo::ChipValue)),
                                     .productLine = static_cast<u8>(productLine())};
    std::span<const ZEL_ChnMapCfg> table = cfgEntries<ZEL_ChnMapCfg>(ModuleId::ChnMap);
    if (!cfgPresent(ModuleId::ChnMap)) {
        ZEL_WARN("Fail to get chnMap cfg !");
        table = {&defaultEntry, 1};
    }

    auto map = gChnMapObj.start();
    if (!map->keep(table))
        return -1;
    if (!map->device.create("zelChnMap", gChnMapCdevOps, &*map))
        return ZEL_FAIL("Fail to create chnMap cdev!");
    return map.commit();
}

int ZEL_chnMapExit()
{
    gChnMapObj.reset();
    return 0;
}

int ZEL_commMapInit()
{
    if (!cfgPresent(ModuleId::CommMap))
        return 0;
    const auto table = cfgEntries<ZEL_CommMapCfg>(ModuleId::CommMap);
    if (table.empty()) {
        ZEL_WARN("get CommMap Config Failed!");
        return 0;
    }

    auto map = gCommMapObj.start();
    return map->keep(table) && map->device.create("zelCommMap", gCommMapCdevOps, &*map) ? map.commit() : -1;
}

int ZEL_commMapExit()
{
    gCommMapObj.reset();
    return 0;
}

}  // namespace zel
