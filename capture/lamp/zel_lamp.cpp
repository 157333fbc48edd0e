// /dev/zellamp: holds the flash lamps' pins, and arms each flash in the FPGA or in a queue for the snapshot inputs.
#include "capture/lamp/zel_lamp.h"

#include "capture/fpga/zel_fpga.h"
#include "core/cfg/zel_cfg.h"
#include "lib/counted_opens.h"
#include "lib/gpio.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr u16 kQueueDepth = 128;
constexpr CopyErrors kCopyErrors{"Copy data from user failed !", "Copy data to user failed !"};

struct Lamps {
    const ZEL_LampCfg &cfg;
    std::array<Pin, ZEL_LAMP_MAX_COUNT> pins;
    Mutex mutex;  // guards the open count, and keeps the register writes of two armings apart
    OpenCount opens;
    Queue<u32> armed;
    CharDevice device;
};

constinit ModuleState<Lamps> gLampObj;

int arm(const LampArmRequest &request)
{
    const Lock lock(gLampObj->mutex);
    if (const auto armFpga = funcFlashCapture.load())
        return armFpga(request.mask) == 0 ? 0 : ZEL_FAIL("funcFlashCapture failed !");
    return gLampObj->armed.put(request.mask) ? 0 : ZEL_FAIL("quePut failed !");
}

int Lamp_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    switch (command) {
    case ZEL_LAMP_GET_CFG:
        return arg.reply(gLampObj->cfg);
    case ZEL_LAMP_ARM:
        return arg.in<LampArmRequest>(arm);
    default:
        ZEL_ERROR("command %d is not supported.", command);
        return 0;  // applications rely on it
    }
}

constexpr auto Lamp_open = countOpen<gLampObj>;
constexpr auto Lamp_release = countRelease<gLampObj>;
constexpr DeviceOps kDeviceOps{.open = Lamp_open, .release = Lamp_release, .ioctl = Lamp_ioctl};

int claimPins(Lamps &lamps)
{
    const std::span<const u32> words = lampPinsOf(lamps.cfg.flash);
    for (u32 i = 0; i < words.size(); ++i) {
        if (!lamps.pins[i].claimOutput(Gpio(words[i])))
            return ZEL_FAIL("Fail to request flashlamp Gpio %d.", words[i]);
        lamps.pins[i].set(0);
    }
    return 0;
}

}  // namespace

std::optional<u32> Lamp_takeMask()
{
    const auto lamps = gLampObj.use();
    return lamps ? lamps->armed.take() : std::nullopt;
}

int ZEL_lampInit()
{
    const auto *cfg = cfgRecord<ZEL_LampCfg>(ModuleId::Lamp);
    if (!cfg)
        return 0;

    auto lamps = gLampObj.start(*cfg);
    if (claimPins(*lamps) != 0)
        return ZEL_FAIL("Fail to init flashlamp gpio.");
    if (!lamps->mutex.create())
        return ZEL_FAIL("Fail to create mutex!");
    if (!lamps->armed.create(kQueueDepth))
        return ZEL_FAIL("Fail to JOQ_queCreate!");
    if (!lamps->device.create("zellamp", kDeviceOps))
        return ZEL_FAIL("Fail to create cdev");
    ZEL_INFO("success lamp init...");
    return lamps.commit();
}

int ZEL_lampExit()
{
    gLampObj.reset();
    ZEL_INFO("success lamp exit...");
    return 0;
}

extern "C" int ZEL_getLampCfg(ZEL_LampCfg *cfg) { return copyCfgRecord(ModuleId::Lamp, cfg) ? 0 : -1; }

extern "C" int ZEL_getFlashLampCfg(ZEL_FlashLampCfg *cfg)
{
    if (!copyCfgRecord(ModuleId::Lamp, cfg)) {
        ZEL_WARN("Fail to get lamp configure.");
        return -1;
    }
    for (u32 &word : lampPinsOf(*cfg))
        word = Gpio(word).pin();
    return 0;
}

}  // namespace zel
