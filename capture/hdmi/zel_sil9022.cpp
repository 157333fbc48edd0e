// The SiI9022 HDMI transmitter: its start and stop, and /dev/zelSil9022a.
#include "capture/hdmi/zel_sil9022.h"

#include "capture/hdmi/sil9022.h"
#include "core/cfg/zel_cfg.h"
#include "core/proc_root.h"
#include "lib/counted_opens.h"

namespace zel {
namespace sil9022 {

constinit ModuleState<State> gSilObj;

namespace {

constexpr u32 kTpiAddress = 0x39;
constexpr u32 kEdidAddress = 0x50;
constexpr u32 kSegmentAddress = 0x30;

constexpr const char *kName = "zelSil9022a";
constexpr u32 kStartFormat = ZEL_SIL_1080P25;
constexpr u32 kTaskPeriodMs = 1000;

constexpr CopyErrors kCopyErrors{"Copy data from user failed !", "copy data to user Failed!"};

int setFormat(const SilFormatReq &request)
{
    ZEL_INFO("set format %d.", request.format);
    if (request.format >= ZEL_SIL_FORMAT_COUNT)
        return ZEL_FAIL("video mode = %d err.", request.format);
    if (std::exchange(gSilObj->format, request.format) == request.format)
        return 0;

    if (request.format < ZEL_SIL_480I60)
        SIL_tpiInit();
    else
        SIL_deviceInit(request.format);
    return 0;
}

int getVics(SilVicList &list)
{
    if (gSilObj->link.cableConnected && gSilObj->sink.valid)
        std::ranges::copy(gSilObj->sink.vics, list.vics);
    return 0;
}

int ZEL_silIoctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    const Lock lock(gSilObj->mutex);
    switch (command) {
    case ZEL_SIL_SET_FORMAT:
        return arg.in<SilFormatReq>(setFormat);
    case ZEL_SIL_GET_VICS:
        return arg.out<SilVicList>(getVics);
    default:
        return 0;  // an unknown command is no error here
    }
}

u32 ZEL_silOpPoll(DeviceFile file)
{
    file.pollOn(gSilObj->pollers);
    const Lock lock(gSilObj->mutex);
    return std::exchange(gSilObj->eventPending, false) ? JOQ_POLL_IN | JOQ_POLL_PRI : 0;
}

constexpr DeviceOps gCdevOps{
    .open = countOpen<gSilObj>,
    .release = countRelease<gSilObj>,
    .ioctl = ZEL_silIoctl,
    .poll = ZEL_silOpPoll,
};

int connect(State &chip, const ZEL_Sil9022Cfg &cfg, Site site = {})
{
    if (!chip.tpi.create(cfg.i2cBus, kTpiAddress))
        return ZEL_FAIL_AT(site, "i2c dev0 create failed!");
    if (!chip.edidPort.create(cfg.i2cBus, kEdidAddress) || !chip.segmentPort.create(cfg.i2cBus, kSegmentAddress))
        return ZEL_FAIL_AT(site, "i2c edid create failed!");
    if (!chip.resetPin.claimOutput(Gpio(cfg.resetPin)))
        return ZEL_FAIL_AT(site, "get gpio %d failed!", cfg.resetPin);
    if (!chip.pollers.create() || !chip.interrupted.create())
        return ZEL_FAIL_AT(site, "JOQ_kWaitCreate failed!");
    if (!chip.intPin.claimInput(Gpio(cfg.intPin)))
        return ZEL_FAIL_AT(site, "get gpio %d failed!", cfg.intPin);
    if (!chip.interrupt.attach(Gpio(cfg.intPin), VEM_TRIGGER_FALLING, callback<SIL_intCb>()))
        return ZEL_FAIL_AT(site, "gpio %d reg int failed!!", cfg.intPin);
    return 0;
}

}  // namespace
}  // namespace sil9022

using namespace sil9022;

int ZEL_sil9022Init()
{
    const auto *cfg = cfgRecord<ZEL_Sil9022Cfg>(ModuleId::Sil9022);
    if (!cfg) {
        ZEL_WARN("get sil cfg failed!");
        return 0;
    }

    auto chip = gSilObj.start();
    if (!chip->mutex.create())
        return ZEL_FAIL("mutex create failed!");
    if (connect(*chip, *cfg) != 0)
        return -1;
    chip->format = kStartFormat;
    SIL_deviceInit(kStartFormat);

    if (!chip->device.create(kName, gCdevOps))
        return ZEL_FAIL("cdev create failed!");
    if (!chip->proc.add(ZEL_drvGetProcHandle(), kName, kProcOps))
        return ZEL_FAIL("procfile add failed!");
    if (!chip->task.start("Sil9022", callback<SIL_hdmiTpiPoll>(), kTaskPeriodMs, Priority::highest().value - 1))
        return ZEL_FAIL("JOQ_tskCreate failed!");

    // With a sink attached, the line has fallen already.
    chip->interrupt.enable();
    if (chip->intPin.level() == 0U)
        SIL_intCb();
    return chip.commit();
}

// Stopping the task ends its wait for the interrupt.
int ZEL_sil9022Deinit()
{
    if (gSilObj)
        gSilObj->interrupt.disable();
    gSilObj.reset();
    return 0;
}

}  // namespace zel
