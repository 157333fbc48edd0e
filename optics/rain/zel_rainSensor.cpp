// The rain sensor: /dev/zelRainSensor reads it once for each request.
#include "optics/rain/zel_rainSensor.h"

#include <zel/rain_sensor.h>

#include "core/cfg/zel_cfg.h"
#include "lib/byte_order.h"
#include "lib/char_device.h"
#include "lib/logged_registers.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr u32 kReplyLength = 3;  // the reading, and a byte that is not checked
constexpr CopyErrors kCopyErrors{.toUser = "Copy data to user failed !"};

struct RainSensorModule {
    LoggedRegisters sensor;
    Mutex mutex;  // is held through every read
    CharDevice device;
};
constinit ModuleState<RainSensorModule> gRainSensorModule;

int RAINSENSOR_getState(RainSensorData &data)
{
    std::array<u8, kReplyLength> reply{};
    const Lock lock(gRainSensorModule->mutex);
    if (!gRainSensorModule->sensor.receive(reply))
        return ZEL_FAIL("Fail to RAINSENSOR_getState!");
    data.reading = loadBe16(reply);
    return 0;
}

int RAINSENSOR_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    if (command != ZEL_RAIN_SENSOR_READ)
        return ZEL_FAIL("The cmd %u is invalid ", command);
    return IoctlArg(argument, kCopyErrors).out<RainSensorData>(RAINSENSOR_getState);
}

constexpr DeviceOps gRainSensorCdevOps{.ioctl = RAINSENSOR_ioctl};

}  // namespace

int ZEL_rainSensorInit()
{
    const auto *cfg = cfgRecord<const ZEL_RainSensorCfg>(ModuleId::RainSensor);
    if (!cfg) {
        ZEL_INFO("Get RainSensor cfg failed !");
        return 0;
    }

    auto rain = gRainSensorModule.start();
    if (!rain->sensor.create(cfg->bus, cfg->address))
        return -1;
    if (!rain->mutex.create())
        return ZEL_FAIL("mutex Create failed!");
    if (!rain->device.create("zelRainSensor", gRainSensorCdevOps))
        return ZEL_FAIL("Create cdev failed !");
    ZEL_INFO("ZEL RAINSENSOR init OK");
    return rain.commit();
}

int ZEL_rainSensorExit()
{
    gRainSensorModule.reset();
    return 0;
}

}  // namespace zel
