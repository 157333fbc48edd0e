// The heater class: regulates the record's heaters every ten seconds, and takes commands from /dev/zelHeat and proc.
#include "optics/heat/zel_heat.h"

#include "core/cfg/zel_cfg.h"
#include "core/proc_root.h"
#include "lib/chip_registry.h"
#include "lib/counted_opens.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "lib/thread.h"

namespace zel {
namespace {

constexpr CopyErrors kCopyErrors{"Copy failed !", "Copy data to user failed !"};
constexpr u32 kRoundMs = 10000;
constexpr u32 kDiskSpinUpMs = 12000;

struct Heater {
    // False for every slot of a type without a driver.
    [[nodiscard]] bool has(auto slot) const { return ops && ops->*slot; }

    // A slot that the heater does not have counts as done.
    int call(auto slot, auto &&...args) const
    {
        if (!has(slot))
            return 0;
        return state ? (ops->*slot)(state, args...) : ZEL_FAIL("hHeat is null!");
    }

    u32 type = 0;
    u32 capBits = 0;
    const HeatOps *ops = nullptr;
    DriverState state;  // empty when the creation failed
};

struct HeatModule {
    std::span<const Heater> heaters() const { return std::span(table).first(heaterCnt); }

    std::array<Heater, ZEL_HEAT_MAX_HEATERS> table;
    u32 heaterCnt = 0;
    u32 disableSetStatus = 1;
    std::atomic<u32> needStop{0};
    ProcFile procFile;
    Mutex mutex;  // guards the open count, and is held for a whole round of regulation
    OpenCount opens;
    Thread thread;
    CharDevice device;
};

constinit ChipRegistry<HeatOps, ZEL_HEAT_END> gHeatDrivers;
constinit ModuleState<HeatModule> gHeatModule;

void regulate()
{
    const Lock lock(gHeatModule->mutex);
    if (gHeatModule->needStop != 0)
        return;
    for (const Heater &heater : gHeatModule->heaters()) {
        if (!heater.has(&HeatOps::OpThrRun))
            ZEL_ERROR("heat OpThrRun is null!");
        else if (heater.call(&HeatOps::OpThrRun) != 0)
            ZEL_ERROR("heat OpThrRun failed!");
    }
}

void ZEL_heatRunThr()
{
    while (!JOQ_thrShouldStop()) {
        regulate();
        JOQ_msleep(kRoundMs);
    }
}

// ---- The device. Each command ends at the first heater that fails. ----

int transform(const HeatTransformParam &param)
{
    for (const Heater &heater : gHeatModule->heaters()) {
        if ((heater.capBits & param.capBits) != 0 && heater.call(&HeatOps::OpTransform, param) != 0)
            return ZEL_FAIL("heat ZEL_HEAT_TRANSFORM failed!");
    }
    return 0;
}

int getAutoCap(HeatAutoCapParam &param)
{
    u32 withoutPort = 0;
    for (const Heater &heater : gHeatModule->heaters()) {
        if (!heater.has(&HeatOps::OpGetAutoCap))
            continue;
        if (heater.call(&HeatOps::OpGetAutoCap, param) != 0)
            return ZEL_FAIL("heat ZEL_HEAT_GETAUTOCAP failed!");
        if (param.manualCaps == 0)
            withoutPort |= heater.capBits;
    }
    param.manualCaps = withoutPort;
    return 0;
}

int setCurTemp(const HeatCurTempParam &param)
{
    for (const Heater &heater : gHeatModule->heaters()) {
        if ((heater.capBits & param.capBits) != 0 && heater.call(&HeatOps::OpSetCurTemp, param) != 0)
            return ZEL_FAIL("heat ZEL_HEAT_SETCURTEMP failed!");
    }
    return 0;
}

int setDiskPower(const HeatManuSetParam &param)
{
    for (const Heater &heater : gHeatModule->heaters()) {
        if (!heater.has(&HeatOps::OpSetDiskPower))
            continue;
        if (heater.call(&HeatOps::OpSetDiskPower, param) != 0)
            return ZEL_FAIL("heat ZEL_HEAT_MANUSET failed!");
        JOQ_msleep(kDiskSpinUpMs);
    }
    return 0;
}

int setAll(u32 value)
{
    for (const Heater &heater : gHeatModule->heaters()) {
        if (heater.call(&HeatOps::OpSet, value) != 0)
            return ZEL_FAIL("heat ZEL_SET failed!");
    }
    return 0;
}

int HEAT_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    switch (command) {
    case ZEL_HEAT_TRANSFORM:
        return arg.in<HeatTransformParam>(transform);
    case ZEL_HEAT_GETAUTOCAP:
        return arg.inOut<HeatAutoCapParam>(getAutoCap);
    case ZEL_HEAT_SETCURTEMP:
        return arg.in<HeatCurTempParam>(setCurTemp);
    case ZEL_HEAT_MANUSET:
        return arg.in<HeatManuSetParam>(setDiskPower);
    case ZEL_HEAT_SET:
        return arg.in<u32>(setAll);
    default:
        return ZEL_FAIL("The cmd %u is invalid ", command);
    }
}

// ---- The proc file ----

// Null after a logged failure.
const Heater *numbered(u32 number, Site site = {})
{
    if (number < gHeatModule->heaterCnt)
        return &gHeatModule->table[number];
    ZEL_ERROR_AT(site, "heatNum is too large");
    return nullptr;
}

int setByHand(u32 number, u32 value)
{
    const Heater *heater = numbered(number);
    if (!heater)
        return -1;
    gHeatModule->needStop = value != 0 ? 1 : 0;
    return heater->call(&HeatOps::OpSet, value) == 0 ? 0 : -1;  // the driver has logged what failed
}

int heatDisk(u32 number)
{
    constexpr HeatTransformParam kStart{.mode = ZEL_HEAT_MODE_DISK, .capBits = ZEL_HEAT_CAP_DISK, .onOff = 1};
    const Heater *heater = numbered(number);
    if (!heater)
        return -1;
    if ((heater->capBits & ZEL_HEAT_CAP_DISK) != 0 && heater->call(&HeatOps::OpTransform, kStart) != 0)
        return ZEL_FAIL("heat ZEL_HEAT_TRANSFORM failed!");
    return 0;
}

int report()
{
    ZEL_INFO("heaterCnt = %d", gHeatModule->heaterCnt);
    ZEL_INFO("needStop = %d", gHeatModule->needStop.load());
    ZEL_INFO("disableSetStatus = %d", gHeatModule->disableSetStatus);
    for (u32 number = 0; number < gHeatModule->heaterCnt; ++number) {
        ZEL_INFO("*********   number: %d   *********", number);
        gHeatModule->table[number].call(&HeatOps::OpInfo);
    }
    return 0;
}

int HEAT_procRead(ProcOutput) { return 0; }

int HEAT_procWrite(CommandLine line)
{
    const char command = line.letter();
    const std::optional<s32> number = line.decimal();
    const std::optional<s32> value = line.decimal();
    if (command == 's' && number && value)
        return setByHand(*number, *value);
    if (command == 't' && number)
        return heatDisk(*number);
    if (command == 'r')
        return report();
    ZEL_ERROR("command error!!");
    return 0;
}

constexpr DeviceOps gHeatCdevOps{
    .open = countOpen<gHeatModule>,
    .release = countRelease<gHeatModule>,
    .ioctl = HEAT_ioctl,
};
constexpr ProcOps kProcOps{.read = HEAT_procRead, .write = HEAT_procWrite};

void addHeater(HeatModule &heat, const ZEL_HeatCfg &record, Site site = {})
{
    Heater &heater = heat.table[heat.heaterCnt++];
    heater.type = record.type;
    heater.capBits = record.capBits;
    heater.ops = gHeatDrivers.find(record.type);
    if (heater.ops && heater.ops->OpCreate(heater.state, record) != 0) {
        ZEL_ERROR_AT(site, "heat OpCreate failed!");
        heater.state.release();
    }
    ZEL_INFO("heatEnType=%x", record.type);
    heat.disableSetStatus &= record.disableSetStatus;
}

}  // namespace

int ZEL_heatRegister(u32 type, const HeatOps &ops)
{
    return gHeatDrivers.add(type, &ops) ? 0 : ZEL_FAIL("heatType %u too large !", type);
}

int ZEL_heatSetStatus(u32 needStop)
{
    const auto heat = gHeatModule.use();
    if (!heat || heat->disableSetStatus != 0)
        return 0;
    {
        const Lock lock(heat->mutex);
        heat->needStop = needStop;
    }
    for (const Heater &heater : heat->heaters()) {
        if (!heater.has(&HeatOps::OpSet))
            ZEL_INFO("heat OpSet is null!");
        else if (heater.call(&HeatOps::OpSet, 0U) != 0)
            ZEL_INFO("heat OpSet failed!");
    }
    return 0;
}

int ZEL_heatInit()
{
    if (!cfgPresent(ModuleId::Heat)) {
        ZEL_WARN("Fail to get heat configure!");
        return 0;
    }

    auto heat = gHeatModule.start();
    const auto records = untilEndMark(atMost(cfgEntries<const ZEL_HeatCfg>(ModuleId::Heat), ZEL_HEAT_MAX_HEATERS),
                                      [](const ZEL_HeatCfg &record) { return record.type >= ZEL_HEAT_END; });
    for (const ZEL_HeatCfg &record : records)
        addHeater(*heat, record);

    if (!heat->procFile.add(ZEL_drvGetProcHandle(), "zelHeat", kProcOps))
        ZEL_ERROR("JOQ_kProcAddFile error");
    if (heat->disableSetStatus == 0) {
        ZEL_INFO("ZEL_HEAT_STOP!...");
        heat->needStop = 1;
    }
    if (!heat->mutex.create())
        return ZEL_FAIL("mutex Create failed!");
    if (!heat->device.create("zelHeat", gHeatCdevOps))
        return ZEL_FAIL("Create cdev failed !");
    const bool regulated = records.empty() || records.back().noThread == 0;
    if (regulated && !heat->thread.start("ZEL_heatRunThr", callback<ZEL_heatRunThr>()))
        return ZEL_FAIL("Fail to create temp heat run thread!");
    return heat.commit();
}

int ZEL_heatDeinit()
{
    if (!gHeatModule)
        return 0;
    ZEL_INFO("pHeatModule->heaterCnt = %d", gHeatModule->heaterCnt);
    for (const Heater &heater : gHeatModule->heaters())
        ZEL_INFO("heatType = %d", heater.type);
    gHeatModule.reset();
    return 0;
}

}  // namespace zel
