// The light-sensor class: /dev/zelLdr and its proc file.
#include "optics/ldr/zel_ldr.h"

#include "core/cfg/zel_cfg.h"
#include "core/proc_root.h"
#include "lib/chip_registry.h"
#include "lib/counted_opens.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"

namespace zel {
namespace {

constexpr CopyErrors kCopyErrors{"copy user param failed!", "Copy param to user failed !"};

struct Sensor {
    u32 type = 0;
    const LdrOps *ops = nullptr;  // null for a type without a driver
    DriverState state;
};

// The sensors and their description do not change after the Init.
struct LdrModule {
    std::array<Sensor, ZEL_LDR_MAX_SENSORS> sensors;
    LdrInfo info{};
    Mutex mutex;  // guards the open count
    OpenCount opens;
    CharDevice device;
    ProcFile proc;
};

constinit ChipRegistry<LdrOps, ZEL_LDR_TYPE_COUNT> gLdrDrivers;
constinit ModuleState<LdrModule> gLdrModule;

// A sensor that cannot be created leaves its index to the next.
void addSensor(LdrModule &ldr, const ZEL_LdrCfg &cfg)
{
    Sensor &sensor = ldr.sensors[ldr.info.count];
    sensor.type = cfg.ldrDrvType;
    sensor.ops = gLdrDrivers.find(cfg.ldrDrvType);
    if (sensor.ops && sensor.ops->OpCreate(cfg, sensor.state) != 0) {
        ZEL_ERROR("ldr %d OpCreate failed!", cfg.ldrDrvType);
        sensor.state.release();
        return;
    }
    ldr.info.sensors[ldr.info.count++] = {static_cast<u8>(cfg.ldrDrvType), static_cast<u8>(cfg.thresholdSet)};
}

const Sensor *findSensor(u32 index)
{
    if (index < gLdrModule->info.count)
        return &gLdrModule->sensors[index];
    ZEL_ERROR("chId = %d, ldrCnt = %d", index, gLdrModule->info.count);
    return nullptr;
}

int stateCommand(LdrParam &param)
{
    const Sensor *sensor = findSensor(param.index);
    if (!sensor)
        return -1;
    if (!sensor->ops)
        return ZEL_FAIL("ldrDrvType %d OpGetState is null!", sensor->type);
    if (sensor->ops->getState(sensor->state, param) != 0)
        return ZEL_FAIL("ldrDrvType %d OpGetState failed!", sensor->type);
    return 0;
}

int valueCommand(LdrParam &param)
{
    const Sensor *sensor = findSensor(param.index);
    if (!sensor)
        return -1;
    if (!sensor->ops)
        return ZEL_FAIL("ldrDrvType %d OpGetValue is null!", sensor->type);
    if (sensor->ops->getValue(sensor->state, param) != 0)
        return ZEL_FAIL("ldrDrvType %d OpGetValue failed!", sensor->type);
    return 0;
}

int LDR_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    switch (command) {
    case ZEL_LDR_GET_STATE:
        return arg.inOut<LdrParam>(stateCommand);
    case ZEL_LDR_GET_VALUE:
        return arg.inOut<LdrParam>(valueCommand);
    case ZEL_LDR_GET_INFO:
        return arg.reply(gLdrModule->info);
    default:
        return ZEL_FAIL("The cmd %u is invalid", command);
    }
}

void dumpSensors()
{
    ZEL_INFO("ldrCnt = %d.", gLdrModule->info.count);
    for (u32 index = 0; index < gLdrModule->info.count; ++index) {
        const Sensor &sensor = gLdrModule->sensors[index];
        LdrParam param{};
        if (sensor.ops) {
            sensor.ops->getState(sensor.state, param);
            sensor.ops->getValue(sensor.state, param);
        }
        ZEL_INFO("*********   number: %d   *********", index);
        ZEL_INFO("ldrDrvType = %d", sensor.type);
        ZEL_INFO("state = %x", param.state);
        ZEL_INFO("value = %x", param.value);
    }
}

int LDR_procWrite(CommandLine line)
{
    if (line.letter() == 'r')
        dumpSensors();
    else
        ZEL_ERROR("command error!!");
    return 0;
}

constexpr DeviceOps kDeviceOps{.open = countOpen<gLdrModule>, .release = countRelease<gLdrModule>, .ioctl = LDR_ioctl};
constexpr ProcOps kProcOps{.write = LDR_procWrite};

}  // namespace

int ZEL_ldrRegister(u32 ldrDrvType, const LdrOps &ops)
{
    return gLdrDrivers.add(ldrDrvType, &ops) ? 0 : ZEL_FAIL("ldrDrvType %u too large !", ldrDrvType);
}

int ZEL_ldrInit()
{
    if (!cfgPresent(ModuleId::Ldr)) {
        ZEL_WARN("Fail to get ldr configure!");
        return 0;
    }

    auto ldr = gLdrModule.start();
    for (const ZEL_LdrCfg &cfg : cfgEntries<const ZEL_LdrCfg>(ModuleId::Ldr)) {
        if (cfg.ldrDrvType >= ZEL_LDR_END || ldr->info.count == ldr->sensors.size())
            break;
        addSensor(*ldr, cfg);
    }

    if (!ldr->mutex.create())
        return ZEL_FAIL("mutex Create failed!");
    if (!ldr->device.create("zelLdr", kDeviceOps))
        return ZEL_FAIL("Create cdev failed !");
    if (!ldr->proc.add(ZEL_drvGetProcHandle(), "zelLdr", kProcOps)) {
        ZEL_ERROR("JOQ_kProcAddFile error");
        return ZEL_FAIL("LDR_procInit err!");
    }
    return ldr.commit();
}

int ZEL_ldrDeinit()
{
    gLdrModule.reset();
    return 0;
}

}  // namespace zel
