// The commands of the iris class's proc file.
#include "optics/iris/zel_irisProc.h"

#include <algorithm>

#include "core/cfg/zel_cfg.h"

namespace zel {
namespace {

constexpr s32 kMaxDcValue = 127;
constexpr s32 kMaxPosition = 10'000;

void logUsage()
{
    ZEL_INFO("sopport below cmd");
    ZEL_INFO("cmd:d <val> /*set IRIS of DC value */ ");
    ZEL_INFO("cmd:h <diretion> <ctlType> <val> /*set IRIS of HALL value */ ");
    ZEL_INFO("cmd:s <val> /*set IRIS device ID */ ");
}

int refuseLine()
{
    logUsage();
    return -1;
}

// s <index>
int selectDevice(IrisDevices &devices, CommandLine line)
{
    const std::optional<u32> index = line.number(10);
    if (!index || *index >= devices.all.size())
        return refuseIrisIndex();

    if (*index == devices.currentIndex) {
        refuseIrisIndex();  // only a remark: the caller has what it asked for
    } else if (devices.all[*index].valid()) {
        devices.currentIndex = *index;
        ZEL_INFO("set iris dev id:%d ", *index);
    } else {
        ZEL_INFO("set iris dev id:%d failed, iris dev may not work.", devices.currentIndex);
        return -1;
    }

    if (!devices.current().valid())
        return -1;
    return devices.current().movable() ? 0 : refuseIris();
}

// d <value> and p <value>
int adjustWithin(const IrisDev &iris, CommandLine line, s32 lowest, s32 highest)
{
    if (!iris.takesDcValues())
        return 0;
    const std::optional<s32> value = line.decimal();
    if (!value)
        return refuseLine();

    const s32 speed = std::clamp(*value, lowest, highest);
    ZEL_DETAIL("speed:%d", speed);
    ZEL_INFO("irisParam.speed %d", speed);
    return iris.adjust(speed);
}

bool isHallOn(const IrisDev &iris, u32 devType)
{
    return iris.cfg().irisType == ZEL_IRIS_TYPE_HALL && iris.devType() == devType;
}

// f <value>
int adjustAn41908(const IrisDev &iris, CommandLine line)
{
    if (!isHallOn(iris, ZEL_IRIS_DEV_AN41908) && !isHallOn(iris, ZEL_IRIS_DEV_AN41908_SMOOTH))
        return 0;
    const std::optional<s32> value = line.decimal();
    if (!value)
        return refuseLine();

    ZEL_INFO("speed=%d", *value);
    return iris.adjust(*value);
}

// h <direction> <ctlType> <value>. The driver reads the first two from the store.
int adjustLensHall(const IrisDevices &devices, CommandLine line)
{
    if (!isHallOn(devices.current(), ZEL_IRIS_DEV_LENS_HALL))
        return 0;
    const std::optional<s32> direction = line.decimal();
    const std::optional<s32> ctlType = line.decimal();
    const std::optional<s32> value = line.decimal();
    if (!direction || !ctlType || !value)
        return refuseLine();

    ZEL_IrisLensHallCfg &cfg = cfgEntries<ZEL_IrisCfg>(ModuleId::Iris)[devices.currentIndex].lensHall;
    ZEL_INFO("irisDirect:%d->%d motorCtlType:%d->%d speed=%d", cfg.direction, *direction, cfg.ctlType, *ctlType,
             *value);
    cfg.direction = *direction;
    cfg.ctlType = *ctlType;
    return devices.current().adjust(*value);
}

constexpr char lowerCase(char letter)
{
    return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

}  // namespace

int runIrisProcCommand(IrisDevices &devices, CommandLine line)
{
    const char command = lowerCase(line.letter());
    if (command == 's')
        return selectDevice(devices, line);

    const IrisDev &iris = devices.current();
    if (!iris.movable())
        return refuseIris();

    switch (command) {
    case 'd':
        return adjustWithin(iris, line, -kMaxDcValue, kMaxDcValue);
    case 'p':
        return adjustWithin(iris, line, 0, kMaxPosition);
    case 'f':
        return adjustAn41908(iris, line);
    case 'h':
        return adjustLensHall(devices, line);
    default:
        logUsage();
        return 0;
    }
}

}  // namespace zel
