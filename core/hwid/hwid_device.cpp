// The device "zelHwid", through which the video software learns what board it runs on.
#include <zel/hwid_device.h>
#include <zel/sensor.h>

#include "core/cfg/zel_cfg.h"
#include "core/hwid/hwid_internal.h"
#include "core/hwid/hwid_video.h"
#include "lib/char_device.h"
#include "lib/module_state.h"
#include "lib/open_count.h"

namespace zel {
namespace {

struct HwidDevice {
    Spinlock lock;  // guards the open count; the commands need none
    OpenCount opens;
    CharDevice device;
};
constinit ModuleState<HwidDevice> gHwidDevice;

int getVinCfg(const IoctlArg &descriptor, u32 channel, Site site = {})
{
    return descriptor.inOut<ZelVinChnCfg>([&](ZelVinChnCfg &request) {
        return HWID_vinGetVinCfg(request, channel) == 0 ? 0 : ZEL_FAIL_AT(site, "Copy error !");
    });
}

int getVinChnCfg(const IoctlArg &arg, Site site = {})
{
    return arg.inOut<ZelVinChnRequest>(
        [&](const ZelVinChnRequest &request) { return getVinCfg(arg.at(request.pVinCfg), request.channel, site); });
}

// For either kind of sensor record. Its count never exceeds the entries that were loaded: see <zel/sensor.h>.
bool listSensors(const auto &record, ZelSensorRequest &request, Site site = {})
{
    request.sensorCount = record.sensorCount;
    if (!request.pSlots)
        return true;
    for (u32 i = 0; i < record.sensorCount; ++i) {
        const IoctlArg slot(UserPtr(request.pSlots) + i * sizeof(ZelSensorSlot), kHwidBufferErrors, site);
        if (!slot.writeBytes(bytesOf(record.pSensors[i]).first(sizeof(ZelSensorSlot::head))))
            return false;
    }
    return true;
}

int HWID_sensorGetSensorCfg(UserPtr argument)
{
    const IoctlArg arg(argument, kHwidCopyErrors);
    ZelSensorRequest request;
    if (!arg.read(request))
        return -1;

    if (const auto *extended = cfgRecord<ZEL_SenDrvExtInfo>(ModuleId::SensorExt))
        return listSensors(*extended, request) ? arg.reply(request) : -1;
    ZEL_INFO("sensorExt cfg isn't exit, get sensor cfg!");

    if (const auto *plain = cfgRecord<ZEL_SenDrvInfo>(ModuleId::Sensor))
        return listSensors(*plain, request) ? arg.reply(request) : -1;
    ZEL_INFO("sensor cfg isn't exit");
    return -1;
}

int HWID_open(DeviceFile /*file*/)
{
    const Lock lock(gHwidDevice->lock);
    gHwidDevice->opens.open();
    return 0;
}

int HWID_release(DeviceFile /*file*/)
{
    const Lock lock(gHwidDevice->lock);
    gHwidDevice->opens.release();
    return 0;
}

int HWID_ioctl(DeviceFile /*file*/, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kHwidCopyErrors);
    switch (command) {
    case ZEL_HWID_GET_IDENTITY:
        return argument.write(gHwidObj) ? 0 : ZEL_FAIL("Copy error !");
    case ZEL_HWID_GET_VIN_CFG:
        return getVinCfg(arg, 0);
    case ZEL_HWID_GET_VOUT_CFG:
        return HWID_voutGetVoutCfg(argument);
    case ZEL_HWID_GET_VIN_FLOAT_CFG:
        ZEL_INFO("ZEL_HWID_GET_VIN_FLOAT_CFG Failed");
        return -1;
    case ZEL_HWID_GET_VIN_CHN_CFG:
        return getVinChnCfg(arg);
    case ZEL_HWID_GET_FREE_SPLICE:
        return HWID_vinGetFreeSplice(argument);
    case ZEL_HWID_GET_SENSOR_CFG:
        return HWID_sensorGetSensorCfg(argument);
    default:
        return ZEL_FAIL("Not support the cmd %u !", command);
    }
}

constexpr DeviceOps gHwidCdevOps{.open = HWID_open, .release = HWID_release, .ioctl = HWID_ioctl};

}  // namespace

int HWID_deviceInit(Site site)
{
    auto state = gHwidDevice.start();
    if (!state->lock.create())
        return ZEL_FAIL_AT(site, "Create spinlock failed !");
    if (!state->device.create("zelHwid", gHwidCdevOps))
        return ZEL_FAIL_AT(site, "Create hwid cdev failed !");
    return state.commit();
}

int HWID_deviceExit(Site site)
{
    if (!gHwidDevice)
        return 0;

    int result = 0;
    if (!gHwidDevice->device.release())
        result = ZEL_FAIL_AT(site, "Delete dev failed !");
    else if (!gHwidDevice->lock.release())
        result = ZEL_FAIL_AT(site, "Delete spinlock failed !");
    gHwidDevice.reset();
    return result;
}

}  // namespace zel
