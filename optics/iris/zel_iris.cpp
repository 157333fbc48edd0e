// The iris class: sets up a device for each entry of the record and offers them as /dev/zelIris.
#include "optics/iris/zel_iris.h"

#include "core/cfg/zel_cfg.h"
#include "core/proc_root.h"
#include "lib/counted_opens.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "optics/iris/zel_irisProc.h"

namespace zel {
namespace {

constexpr const char *kName = "zelIris";
constexpr CopyErrors kCopyErrors{"Mem copy failed !", "Mem copy failed !"};

struct IrisModule {
    Mutex mutex;  // guards the two below, for the whole of a move
    IrisDevices devices;
    OpenCount opens;
    CharDevice device;
    AnnouncedProcFile proc;
};
constinit ModuleState<IrisModule> gIrisModule;

// Lets ZEL_irisHallDcInit() in between the Init and the Exit, one call at a time.
constinit ModuleState<StaticMutex> gLateStart;

// ---- The device ----

int typeCommand(const IrisDev &iris, u32 &type)
{
    type = iris.cfg().irisType == ZEL_IRIS_TYPE_CHECKED ? iris.state() : iris.cfg().irisType;
    ZEL_INFO("Iris id :%d", type);
    return 0;
}

int selectCommand(IrisDevices &devices, u32 index)
{
    if (index >= devices.all.size())
        return refuseIrisIndex();
    if (!devices.all[index].valid()) {
        ZEL_INFO("set iris dev id:%ld failed, iris dev may not work.", static_cast<long>(index));
        return -1;
    }
    devices.currentIndex = index;
    return 0;
}

int setTypeCommand(IrisDev &iris, const IoctlArg &arg)
{
    if (iris.cfg().irisType != ZEL_IRIS_TYPE_CHECKED) {
        ZEL_WARN("Do not support set iris type.");
        return 0;
    }
    IrisRequest request;
    if (!arg.read(request) || iris.select(request.value) != 0)
        return -1;
    ZEL_INFO("Set Iris %x", request.value);
    return 0;
}

bool takesHallValues(const IrisDev &iris)
{
    constexpr u32 kIrisTypes[] = {ZEL_IRIS_TYPE_HALL, ZEL_IRIS_TYPE_CHECKED};
    constexpr u32 kDevTypes[] = {ZEL_IRIS_DEV_BD6735, ZEL_IRIS_DEV_LENS_HALL, ZEL_IRIS_DEV_AN41908,
                                 ZEL_IRIS_DEV_AN41908_SMOOTH};
    return contains(kIrisTypes, iris.cfg().irisType) && contains(kDevTypes, iris.devType());
}

int driveCommand(IrisDev &iris, u32 command, const IoctlArg &arg, Site site = {})
{
    switch (command) {
    case ZEL_IRIS_ADJUST_DC:
        return iris.takesDcValues() ? arg.in<s8>([&](s8 value) { return iris.adjust(value, site); }) : 0;
    case ZEL_IRIS_ADJUST_HALL:
        if (!takesHallValues(iris))
            return 0;
        return arg.in<IrisRequest>([&](const IrisRequest &request) { return iris.adjust(request.value, site); });
    case ZEL_IRIS_SET_TYPE:
        return setTypeCommand(iris, arg);
    default:
        ZEL_WARN_AT(site, "iris cmd %u is invalid!", command);
        return 0;
    }
}

int IRIS_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    const Lock lock(gIrisModule->mutex);
    IrisDevices &devices = gIrisModule->devices;
    IrisDev &iris = devices.current();

    switch (command) {
    case ZEL_IRIS_GET_TYPE:
        return arg.out<u32>([&](u32 &type) { return typeCommand(iris, type); });
    case ZEL_IRIS_SELECT_DEVICE:
        return selectCommand(devices, argument.value());
    case ZEL_IRIS_GET_DEVICE_COUNT:
        ZEL_INFO("irisDev num : %d", devices.all.size());
        return arg.reply(devices.all.size());
    case ZEL_IRIS_GET_DEV_TYPE:
        if (!iris.valid())
            return refuseIris();
        ZEL_INFO("irisDevType : %d", iris.devType());
        return arg.reply(iris.devType());
    case ZEL_IRIS_GET_CFG:
        return iris.valid() ? arg.reply(iris.cfg()) : refuseIris();
    default:
        return iris.movable() ? driveCommand(iris, command, arg) : refuseIris();
    }
}

constexpr DeviceOps gIrisCdevOps{
    .open = countOpen<gIrisModule>, .release = countRelease<gIrisModule>, .ioctl = IRIS_ioctl};

int IRIS_procWrite(CommandLine line)
{
    const Lock lock(gIrisModule->mutex);
    return runIrisProcCommand(gIrisModule->devices, line);
}

constexpr ProcOps kProcOps{.read = [](ProcOutput) { return 0; }, .write = IRIS_procWrite};

// ---- Starting ----

bool isUndecided(const ZEL_IrisCfg &entry) { return entry.irisType == ZEL_IRIS_TYPE_HALL_OR_DC; }

// An entry that fails is skipped. One that is undecided puts the whole class off, which is no failure.
int startClass(std::span<ZEL_IrisCfg> entries, Site site = {})
{
    auto iris = gIrisModule.start();
    Buffer<IrisDev> &devices = iris->devices.all;
    if (entries.empty() || !devices.allocate(entries.size()))
        return failAssertion(site);

    for (u32 index = 0; index < entries.size(); ++index) {
        if (isUndecided(entries[index])) {
            ZEL_BARE_WARN("Need check iris type is hall or dc, init later");
            return 0;
        }
        devices[index].setUp(index, entries[index]);
    }

    if (std::ranges::none_of(devices, &IrisDev::valid))
        return ZEL_FAIL_AT(site, "no Iris dev found ");
    if (!iris->mutex.create())
        return ZEL_FAIL_AT(site, "Create iris mutex failed !");
    if (!iris->device.create(kName, gIrisCdevOps))
        return ZEL_FAIL_AT(site, "Fail to create cdev");
    iris->proc.add(ZEL_drvGetProcHandle(), kName, kProcOps, site);
    return iris.commit();
}

bool hasRecord(Site site = {})
{
    if (!cfgPresent(ModuleId::Iris))
        ZEL_WARN_AT(site, "Fail to get iris configure!");
    return cfgPresent(ModuleId::Iris);
}

}  // namespace

extern "C" int ZEL_irisHallDcInit(u32 type)
{
    ZEL_INFO("Init iris as type %d", type);
    if (!hasRecord())
        return 0;
    const auto lateStart = gLateStart.use();
    if (!lateStart)
        return refuseIris();

    // Starting rewrites the entries, so a second call ends here and leaves the running class alone.
    const Lock lock(*lateStart);
    const std::span<ZEL_IrisCfg> entries = cfgEntries<ZEL_IrisCfg>(ModuleId::Iris);
    if (!std::ranges::all_of(entries, isUndecided) || (type != ZEL_IRIS_TYPE_HALL && type != ZEL_IRIS_TYPE_DC))
        return ZEL_FAIL("iris type is not hall_dc");

    for (ZEL_IrisCfg &entry : entries)
        resolveHallOrDcIris(entry, type == ZEL_IRIS_TYPE_HALL);
    return startClass(entries);
}

int ZEL_irisInit()
{
    if (!hasRecord())
        return 0;

    const std::span<ZEL_IrisCfg> entries = cfgEntries<ZEL_IrisCfg>(ModuleId::Iris);
    ZEL_INFO("Iris nDevNum:%d ", entries.size());
    const int result = startClass(entries);
    gLateStart.start("iris late start").commit();
    return result;
}

int ZEL_irisExit()
{
    gLateStart.reset();
    gIrisModule.reset();
    return 0;
}

}  // namespace zel
