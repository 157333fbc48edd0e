// The compass class: opens the record's magnetometers and offers them as /dev/zelCompass and in a proc file.
#include "optics/compass/zel_compass.h"

#include "core/cfg/zel_cfg.h"
#include "lib/chip_registry.h"
#include "lib/counted_opens.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"

namespace zel {
namespace {

constexpr CopyErrors kCopyErrors{"Copy failed !", "Copy data to user failed !"};

struct Port : Immovable {
    ~Port()
    {
        if (ops && ops->close(id) != 0)
            ZEL_ERROR_AT("ZEL_compassExit", "close compass %d failed !", id);
    }

    u32 id = 0;
    const CompassOps *ops = nullptr;  // set once the chip is open
};

struct CompassModule {
    std::array<Port, ZEL_COMPASS_MAX_PORTS> ports;
    u32 portCount = 0;  // those that did not open too
    Mutex mutex;        // guards the open count and every read of a chip
    OpenCount opens;
    CharDevice device;
    ProcDir procDir;
    ProcFile procFile;
};

constinit ChipRegistry<CompassOps, ZEL_COMPASS_ID_COUNT> gCpsChips;
constinit ModuleState<CompassModule> gCpsModule;

int readPort(CompassData &data)
{
    if (data.portId >= gCpsModule->portCount)
        return ZEL_FAIL("portId:%d", data.portId);
    const CompassOps *ops = gCpsModule->ports[data.portId].ops;
    const Lock lock(gCpsModule->mutex);
    return ops ? ops->readData(data) : -1;
}

int COMPASS_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    if (command != ZEL_COMPASS_READ)
        return ZEL_FAIL("The cmd %u is invalid ", command);
    return IoctlArg(argument, kCopyErrors).inOut<CompassData>(readPort);
}

// The values go to the log, and the reader gets nothing.
int COMPASS_procOpRead(ProcOutput)
{
    CompassData data{.portId = 0};
    if (readPort(data) != 0)
        return ZEL_FAIL("COMPASS procOpRead error");
    ZEL_INFO("compassData %d, %d, %d", data.x, data.y, data.z);
    return 0;
}

constexpr DeviceOps gCpsCdevOps{
    .open = countOpen<gCpsModule>,
    .release = countRelease<gCpsModule>,
    .ioctl = COMPASS_ioctl,
};
constexpr ProcOps kProcOps{.read = COMPASS_procOpRead};

void openPort(Port &port, const ZEL_CompassCfg &cfg, Site site = {})
{
    ZEL_INFO("compass portId = %d", cfg.portId);
    port.id = cfg.portId;
    const CompassOps *ops = gCpsChips.find(cfg.compassId);
    if (!ops)
        ZEL_ERROR_AT(site, "Can't find this compassId %d", cfg.compassId);
    else if (ops->open(cfg) != 0)
        ZEL_ERROR_AT(site, "Open compass failed !");
    else
        port.ops = ops;
}

}  // namespace

int ZEL_compassRegister(u32 compassId, const CompassOps &ops)
{
    return gCpsChips.add(compassId, &ops) ? 0 : ZEL_FAIL("compassId %u too large !", compassId);
}

int ZEL_compassInit()
{
    if (!cfgPresent(ModuleId::Compass)) {
        ZEL_WARN("WARN  : Get compass cfg failed !");
        return 0;
    }

    auto compass = gCpsModule.start();
    for (const auto &entry : atMost(cfgEntries<const ZEL_CompassCfg>(ModuleId::Compass), ZEL_COMPASS_MAX_PORTS)) {
        if (entry.portId != compass->portCount)
            break;
        openPort(compass->ports[compass->portCount++], entry);
    }

    if (!compass->mutex.create())
        return ZEL_FAIL("Fail to create mutex!");
    if (!compass->device.create("zelCompass", gCpsCdevOps))
        return ZEL_FAIL("Fail to create cdev");
    if (!compass->procDir.create("zelCompass"))
        ZEL_ERROR("JOQ_kProcCreate failed!");
    else if (!compass->procFile.add(compass->procDir.get(), "compass", kProcOps))
        ZEL_ERROR("JOQ_kProcAddFile failed!");
    return compass.commit();
}

int ZEL_compassExit()
{
    if (gCpsModule && !gCpsModule->procFile.release())
        ZEL_ERROR("JOQ_kProcDelFile failed!");
    gCpsModule.reset();
    return 0;
}

}  // namespace zel
