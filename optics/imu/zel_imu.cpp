// The inertial sensor class: keeps the record's chip open and offers it as /dev/zelIMU.
#include "optics/imu/zel_imu.h"

#include "core/cfg/zel_cfg.h"
#include "lib/chip_registry.h"
#include "lib/counted_opens.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr CopyErrors kCopyErrors{"Copy failed !", "Copy data to user failed !"};

// The only port, which is number 0.
struct Port : Immovable {
    ~Port()
    {
        if (ops && ops->close() != 0)
            ZEL_ERROR_AT("ZEL_imuExit", "close IMU failed !");
    }

    ZEL_ImuPortCfg cfg{};
    const ImuOps *ops = nullptr;  // set once the chip is open
};

struct ImuModule {
    Port port;
    Mutex mutex;  // guards the open count, and is held through every command
    OpenCount opens;
    CharDevice device;
};

constinit ChipRegistry<ImuOps, ZEL_IMU_ID_COUNT> gImuChips;
constinit ModuleState<ImuModule> gIMUModule;

// Null for a port that does not exist or is not open.
const ImuOps *chipAt(u32 portId) { return portId == 0 ? gIMUModule->port.ops : nullptr; }

int readRawCommand(ImuRawData &raw)
{
    const ImuOps *ops = chipAt(raw.portId);
    if (!ops)
        return ZEL_FAIL("rawData.portId = %d !", raw.portId);
    return ops->readRaw ? ops->readRaw(raw) : -1;
}

int refusePort(u32 portId, Site site = {}) { return ZEL_FAIL_AT(site, "imuInfo.portId = %d !", portId); }

int getInfoCommand(ImuInfo &info)
{
    if (!chipAt(info.portId))
        return refusePort(info.portId);

    const ZEL_ImuPortCfg &cfg = gIMUModule->port.cfg;
    if (cfg.imuId == ZEL_IMU_MPU6500 || cfg.imuId == ZEL_IMU_BMI160) {
        info.motion = {cfg.gyroRange, cfg.accelRange, cfg.rate};
    } else {
        info.impact.gyroRange = cfg.gyroRange;
        info.impact.accelRange = cfg.accelRange;
        info.impact.gyroRate = cfg.gyroRate;
        info.impact.extra3 = cfg.extra[3];
        info.impact.extra1 = cfg.extra[1];
        info.impact.rate = cfg.rate;
    }
    info.imuId = cfg.imuId;
    return 0;
}

int getImpactCommand(ImuImpact &impact)
{
    const ImuOps *ops = chipAt(impact.portId);
    if (!ops)
        return refusePort(impact.portId);
    return ops->getImpactInfo ? ops->getImpactInfo(impact.info) : -1;
}

int setImpactSenCommand(const ImuImpact &impact)
{
    const ImuOps *ops = chipAt(impact.portId);
    if (!ops)
        return refusePort(impact.portId);
    if (!ops->setImpactSen)
        return -1;
    return ops->setImpactSen(impact.info.sensitivity, impact.option) == 0 ? 0 : ZEL_FAIL("OpSetImpactSen failed !");
}

int IMU_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    const Lock lock(gIMUModule->mutex);
    switch (command) {
    case ZEL_IMU_READ_RAW:
        return arg.inOut<ImuRawData>(readRawCommand);
    case ZEL_IMU_GET_INFO:
        return arg.inOut<ImuInfo>(getInfoCommand);
    case ZEL_IMU_GET_IMPACT:
        return arg.inOut<ImuImpact>(getImpactCommand);
    case ZEL_IMU_SET_IMPACT_SEN:
        return arg.inOut<ImuImpact>(setImpactSenCommand);
    default:
        return ZEL_FAIL("The cmd %u is invalid ", command);
    }
}

constexpr DeviceOps gImuCdevOps{.open = countOpen<gIMUModule>, .release = countRelease<gIMUModule>, .ioctl = IMU_ioctl};

void logUnknownId(u32 imuId, Site site = {}) { ZEL_ERROR_AT(site, "Can't find this imuId%d", imuId); }

// A chip without a driver is no failure: the device then has no port.
int openPort(Port &port, const ZEL_ImuPortCfg &cfg, Site site = {})
{
    port.cfg = cfg;
    const ImuOps *ops = gImuChips.find(cfg.imuId);
    if (!ops) {
        logUnknownId(cfg.imuId, site);
        return 0;
    }
    if (ops->open(cfg) != 0)
        return ZEL_FAIL_AT(site, "Open Imu%d failed !", cfg.imuId);
    port.ops = ops;
    return 0;
}

}  // namespace

// It takes no lock, since a read may hold the mutex for a second and a reset cannot wait.
extern "C" int IMU_disableInt()
{
    const auto imu = gIMUModule.use();
    if (!imu)
        return 0;
    const Port &port = imu->port;
    if (port.cfg.imuId >= ZEL_IMU_ID_COUNT)
        logUnknownId(port.cfg.imuId);
    return port.ops && port.ops->setInt ? port.ops->setInt(false) : 0;
}

int ZEL_imuRegister(u32 imuId, const ImuOps &ops)
{
    return gImuChips.add(imuId, &ops) ? 0 : ZEL_FAIL("imuId %u too large !", imuId);
}

int ZEL_imuInit()
{
    const auto *cfg = cfgRecord<const ZEL_ImuCfg>(ModuleId::Imu);
    if (!cfg)
        return 0;

    auto imu = gIMUModule.start();
    if (cfg->fitted && openPort(imu->port, cfg->port) != 0)
        return -1;
    if (!imu->mutex.create())
        return ZEL_FAIL("Fail to create mutex!");
    if (!imu->device.create("zelIMU", gImuCdevOps))
        return ZEL_FAIL("Fail to create cdev");
    ZEL_INFO("IMU init success !");
    return imu.commit();
}

int ZEL_imuExit()
{
    gIMUModule.reset();
    return 0;
}

}  // namespace zel
