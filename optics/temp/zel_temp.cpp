// The temperature class: opens the record's sensors and offers them as /dev/zelTemp, in a proc file and to other
// modules.
#include "optics/temp/zel_temp.h"

#include "core/cfg/zel_cfg.h"
#include "lib/chip_registry.h"
#include "lib/counted_opens.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"

namespace zel {
namespace {

constexpr CopyErrors kCopyErrors{"Copy failed !", "Copy data to user failed !"};
constexpr u32 kAfterHumidityMs = 100;
constexpr s32 kFlooredFractionUnit = 10000;

struct Port {
    bool listed = false;
    const TempOps *ops = nullptr;
    DriverState sensor;
};

struct TempModule {
    std::array<ZEL_TempCfg, ZEL_TEMP_MAX_PORTS> cfg{};  // by port id, as are the ports
    std::array<Port, ZEL_TEMP_MAX_PORTS> ports;
    u16 portCount = 0;
    Mutex mutex;  // guards the open count and every read of a sensor
    OpenCount opens;
    CharDevice device;
    ProcDir procDir;
    ProcFile procFile;
};

constinit ChipRegistry<TempOps, ZEL_TEMP_ID_COUNT> gTempSensors;
constinit ModuleState<TempModule> gTempModule;

bool isPortId(u32 portId, Site site = {})
{
    if (portId >= ZEL_TEMP_MAX_PORTS)
        ZEL_ERROR_AT(site, "Dont find this port %d", portId);
    return portId < ZEL_TEMP_MAX_PORTS;
}

// A port id equal to the count passes, which serves records that number their ports from 1.
bool applicationMayRead(u32 portId, Site site = {})
{
    if (portId <= gTempModule->portCount)
        return isPortId(portId, site);
    ZEL_ERROR_AT(site, "portId:%d", portId);
    return false;
}

void readTemperature(TempValue &value)
{
    const Port &port = gTempModule->ports[value.portId];
    const Lock lock(gTempModule->mutex);
    if (!port.ops || port.ops->readTemp(port.sensor, value) != 0)
        value.degrees = ZEL_TEMP_INVALID;
}

int readHumidity(TempValue &value)
{
    const Port &port = gTempModule->ports[value.portId];
    if (!port.ops || !port.ops->readHumidity) {
        ZEL_INFO("no support humidity detection");
        return -1;
    }
    const Lock lock(gTempModule->mutex);
    return port.ops->readHumidity(port.sensor, value) == 0 ? 0 : ZEL_FAIL("Read temperature failed !");
}

int TEMP_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    switch (command) {
    case ZEL_TEMP_READ:
        return arg.inOut<TempValue>([](TempValue &value) {
            if (!applicationMayRead(value.portId, "TEMP_ioctl"))
                return -1;
            readTemperature(value);
            return 0;
        });
    case ZEL_TEMP_READ_HUMIDITY:
        return arg.inOut<TempValue>(
            [](TempValue &value) { return applicationMayRead(value.portId, "TEMP_ioctl") ? readHumidity(value) : -1; });
    case ZEL_TEMP_GET_PORT_COUNT:
        return arg.reply(gTempModule->portCount);
    case ZEL_TEMP_GET_CFG:
        return arg.writeBytes(bytesOf(gTempModule->cfg).first(gTempModule->portCount * sizeof(ZEL_TempCfg))) ? 0 : -1;
    default:
        return ZEL_FAIL("The cmd %u is invalid ", command);
    }
}

// A reading as it is written: one sign, and two numbers without.
struct Decimal {
    const char *sign;
    u32 whole;
    u32 fraction;
};

Decimal decimalOf(const TempValue &value, bool floored = false)
{
    const char *sign = value.degrees < 0 || value.fraction < 0 ? "-" : "";
    const auto magnitude = [](s32 number) { return number < 0 ? 0U - number : static_cast<u32>(number); };
    if (floored && value.degrees < 0 && value.fraction > 0)
        return {sign, magnitude(value.degrees + 1), magnitude(kFlooredFractionUnit - value.fraction)};
    return {sign, magnitude(value.degrees), magnitude(value.fraction)};
}

int TEMP_procOpRead(ProcOutput out)
{
    if (TempValue humidity{}; readHumidity(humidity) == 0) {
        const auto [sign, whole, fraction] = decimalOf(humidity);
        out.print("moisture:%s%d.%03d%%\n", sign, whole, fraction);
        JOQ_msleep(kAfterHumidityMs);
        ZEL_INFO("read humdity");
    } else {
        ZEL_ERROR("humidity procOpRead error");
    }

    TempValue temperature{};
    readTemperature(temperature);
    const TempOps *ops = gTempModule->ports[0].ops;
    const bool floored = ops && ops->floored;
    const auto [sign, whole, fraction] = decimalOf(temperature, floored);
    if (floored && fraction != 0)
        out.print("temperature:%s%d.%04dC\n", sign, whole, fraction);
    else
        out.print("temperature:%s%d.%03dC\n", sign, whole, fraction);
    return 0;
}

constexpr DeviceOps gTempCdevOps{
    .open = countOpen<gTempModule>,
    .release = countRelease<gTempModule>,
    .ioctl = TEMP_ioctl,
};
constexpr ProcOps kProcOps{.read = TEMP_procOpRead};

void addPort(TempModule &temp, const ZEL_TempCfg &entry, Site site = {})
{
    Port &port = temp.ports[entry.portId];
    if (std::exchange(port.listed, true))
        return;
    ++temp.portCount;
    temp.cfg[entry.portId] = {entry.portId, entry.sensorId, entry.tag, entry.at};
    ZEL_INFO("temp portId = %d", entry.portId);

    port.ops = gTempSensors.find(entry.sensorId);
    if (!port.ops) {
        ZEL_ERROR_AT(site, "Can't find this TempId%d", entry.sensorId);
    } else if (port.ops->open && port.ops->open(port.sensor, entry.at) != 0) {
        ZEL_ERROR_AT(site, "Open temperature failed !");
        port.sensor.release();
    }
}

}  // namespace

extern "C" int TEMP_readTemperature(TempValue *value)
{
    if (!value)
        return ZEL_FAIL("Input params is null !");
    if (!isPortId(value->portId))
        return -1;
    if (const auto temp = gTempModule.use())
        readTemperature(*value);
    else
        value->degrees = ZEL_TEMP_INVALID;
    return 0;
}

int ZEL_tempRegister(u32 sensorId, const TempOps &ops)
{
    return gTempSensors.add(sensorId, &ops) ? 0 : ZEL_FAIL("tempId %u too large !", sensorId);
}

int ZEL_tempInit()
{
    if (!cfgPresent(ModuleId::Temp)) {
        ZEL_WARN("Get temperature cfg failed !");
        return 0;
    }

    auto temp = gTempModule.start();
    const auto isEnd = [](const ZEL_TempCfg &entry) { return entry.portId >= ZEL_TEMP_END; };
    for (const ZEL_TempCfg &entry : untilEndMark(cfgEntries<const ZEL_TempCfg>(ModuleId::Temp), isEnd))
        addPort(*temp, entry);

    if (!temp->mutex.create())
        return ZEL_FAIL("Fail to create mutex!");
    if (!temp->device.create("zelTemp", gTempCdevOps))
        return ZEL_FAIL("Fail to create cdev");
    if (!temp->procDir.create("zelTemp"))
        ZEL_ERROR("JOQ_kProcCreate failed!");
    else if (!temp->procFile.add(temp->procDir.get(), "temperature", kProcOps))
        ZEL_ERROR("JOQ_kProcAddFile failed!");
    return temp.commit();
}

int ZEL_tempExit()
{
    if (gTempModule && !gTempModule->procFile.release())
        ZEL_ERROR("JOQ_kProcDelFile failed!");
    gTempModule.reset();
    return 0;
}

}  // namespace zel
