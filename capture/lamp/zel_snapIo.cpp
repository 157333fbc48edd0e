// The snapshot inputs. Where the SoC does the capturing they fire the armed lamps; elsewhere the FPGA's are counted.
#include <joq.h>
#include <zel/coil.h>

#include "capture/fpga/fpga_link.h"
#include "capture/fpga/zel_fpga.h"
#include "capture/lamp/zel_lamp.h"
#include "core/cfg/zel_cfg.h"
#include "lib/counted_opens.h"
#include "lib/file.h"
#include "lib/gpio.h"
#include "lib/module_state.h"
#include "lib/timer.h"

namespace zel {
namespace {

constexpr const char *kName = "zelsnap";
constexpr u32 kFlashTimerId = 6;
constexpr u32 kFlashMs = 8;
constexpr u32 kFlashUs = kFlashMs * 1000;
constexpr u32 kSyncHalfPeriodMs = 10;
constexpr u32 kPinAttribute = 2;

// One pulse of the lamps and the snap line at a time. No pulse outlives it.
class Flash : Immovable {
public:
    ~Flash()
    {
        if (!timer_)
            return;
        const Lock lock(lock_);
        if (lit_)
            end();
    }

    [[nodiscard]] bool create(std::span<const u32> lampPins, Gpio snapLine, Callback expiry)
    {
        lampPins_ = lampPins;
        snapLine_ = snapLine;
        return lock_.create() && timer_.create(kFlashTimerId, expiry);
    }

    void fire(u32 lampMask)
    {
        const Lock lock(lock_);
        snapLine_.setIfPresent(0);
        driveLamps(lampMask);
        lit_ = true;
        // Read before the timer starts, on the clock that times it, so that its own expiry is never taken as early.
        endMs_ = JOQ_getCurTimeInMsec() + kFlashMs;
        if (!timer_.start(kFlashUs))
            end();
    }

    // The expiry of the previous pulse may wait for the lock on another CPU while a snapshot starts this one: it must
    // not end it. This pulse's own expiry comes later.
    void expire()
    {
        const Lock lock(lock_);
        if (lit_ && JOQ_getCurTimeInMsec() >= endMs_)
            end();
    }

private:
    void end()
    {
        snapLine_.setIfPresent(1);
        driveLamps(0);
        lit_ = false;
        timer_.stop();
    }

    void driveLamps(u32 mask) const
    {
        for (u32 i = 0; i < lampPins_.size(); ++i)
            Gpio(lampPins_[i]).set(mask >> i & 1);
    }

    std::span<const u32> lampPins_;
    Gpio snapLine_;
    Spinlock lock_;  // or the end of one pulse could stop the timer of the next, and leave its lamps on
    bool lit_ = false;
    u64 endMs_ = 0;  // since boot
    HardwareTimer timer_;
};

struct SnapIo {
    FpgaSpi spi;

    Pin syncPin;
    u32 syncToggles = 0;
    Timer syncTimer;

    std::atomic<u32> fpgaInterrupts{0};
    Pin fpgaPin;
    PinInterrupt fpgaIrq;

    std::array<Pin, ZEL_SNAP_MAX_PINS> pins;
    Flash flash;
    std::array<PinInterrupt, ZEL_SNAP_MAX_PINS> irqs;

    ProcDir procDir;
    ProcFile procFile;
    Mutex mutex;  // guards the open count
    OpenCount opens;
    CharDevice device;
};

constinit ModuleState<SnapIo> gSnapIoObj;

void SnapIo_Irq()
{
    if (const std::optional<u32> mask = Lamp_takeMask())
        gSnapIoObj->flash.fire(*mask);
}

void SnapIo_synTimerCb() { gSnapIoObj->syncPin.set(gSnapIoObj->syncToggles++ & 1); }
void SnapIo_fpgaIrq() { ++gSnapIoObj->fpgaInterrupts; }

int SnapIo_captureSet(u32 address, u32 value)
{
    const auto snap = gSnapIoObj.use();
    return snap ? snap->spi.writeRegister(FpgaFraming::WithSyncByte, address, value) : -1;
}

int SnapIo_procOpRead(ProcOutput out)
{
    out.print("---:  FPGA_CNT = %d\n", gSnapIoObj->fpgaInterrupts.load());
    return 0;
}

constexpr auto SnapIo_open = countOpen<gSnapIoObj>;
constexpr auto SnapIo_release = countRelease<gSnapIoObj>;
constexpr DeviceOps kDeviceOps{.open = SnapIo_open, .release = SnapIo_release};
constexpr ProcOps kProcOps{.read = SnapIo_procOpRead};

// ---- Setting up ----

int startSyncOutput(SnapIo &snap, Gpio gpio)
{
    if (!gpio.present())
        return 0;
    if (!snap.syncPin.claimOutput(gpio, kPinAttribute))
        return ZEL_FAIL("Fail to request fpga %d.", gpio.pin());
    if (!snap.syncTimer.create(callback<SnapIo_synTimerCb>(), JOQ_TIMER_PERIODIC, kSyncHalfPeriodMs) ||
        !snap.syncTimer.start())
        return ZEL_FAIL("Fail to create triger timer!");
    return 0;
}

int countFpgaInterrupts(SnapIo &snap, Gpio gpio)
{
    if (!gpio.present())
        return 0;
    if (!snap.fpgaPin.claimInput(gpio, kPinAttribute))
        return ZEL_FAIL("Fail to request fpga %d.", gpio.pin());
    if (!snap.fpgaIrq.attach(gpio, VEM_TRIGGER_FALLING, callback<SnapIo_fpgaIrq>()))
        return ZEL_FAIL("Fail to request irq for fpgaGpio.");
    return snap.fpgaIrq.enable() ? 0 : ZEL_FAIL("Fail to enable irq for fpgaGpio.");
}

int setUpPin(const ZEL_SnapPinCfg &cfg, Pin &pin, PinInterrupt &irq)
{
    const Gpio gpio(cfg.pin);
    const bool input = cfg.interrupt != 0;
    if (!gpio.present() || (!input && cfg.type != ZEL_SNAP_PIN_OUTPUT))
        return 0;
    if (!pin.claim(gpio, input ? VEM_GPIO_INPUT : VEM_GPIO_OUTPUT, kPinAttribute))
        return ZEL_FAIL("Fail to request  %d.", gpio.pin());
    if (!input)
        return pin.set(1) ? 0 : -1;

    if (!irq.attach(gpio, VEM_TRIGGER_FALLING, callback<SnapIo_Irq>()))
        return ZEL_FAIL("Fail to request irq for Gpio.");
    return irq.enable() ? 0 : ZEL_FAIL("Fail to enable irq for Gpio.");
}

int startSoftwareCapture(SnapIo &snap, const ZEL_SnapIoCfg &cfg, const ZEL_LampCfg &lamps)
{
    if (startSyncOutput(snap, Gpio(cfg.syncPin)) != 0)
        return -1;

    const std::span<const ZEL_SnapPinCfg> entries = atMost(cfg.pins, cfg.pinCount);
    const Gpio snapLine = entries.size() > ZEL_SNAP_LINE_INDEX ? Gpio(entries[ZEL_SNAP_LINE_INDEX].pin) : Gpio();
    if (!snap.flash.create(lampPinsOf(lamps.flash), snapLine, callback<SnapIo_timerCb>())) {
        ZEL_BARE_ERROR("Fail to create Timer! ");
        return -1;
    }
    for (u32 i = 0; i < entries.size(); ++i) {
        if (setUpPin(entries[i], snap.pins[i], snap.irqs[i]) != 0)
            return -1;
    }
    return 0;
}

int SnapIo_fpgaInit(SnapIo &snap, const ZEL_SnapIoCfg &cfg, const ZEL_LampCfg &lamps)
{
    const int result = fileExists(ZEL_FROCK_NAME) ? startSoftwareCapture(snap, cfg, lamps)
                                                  : countFpgaInterrupts(snap, Gpio(cfg.fpgaIrqPin));
    if (result == 0 && cfg.spi.freq != 0)
        (void)snap.spi.open(cfg.spi);  // without it, each arming reports the failure
    return result;
}

bool addProcFile(SnapIo &snap)
{
    if (!snap.procDir.create(kName)) {
        ZEL_WARN("JOQ_kProcCreate error");
        return false;
    }
    if (!snap.procFile.add(snap.procDir.get(), kName, kProcOps)) {
        ZEL_WARN("JOQ_kProcAddFile error");
        return false;
    }
    return true;
}

int reportNoRecord(Site site = {})
{
    ZEL_WARN_AT(site, "Fail to get snap configure.");
    return -1;
}

}  // namespace

void SnapIo_timerCb() { gSnapIoObj->flash.expire(); }

int ZEL_snapIoInit()
{
    const auto *cfg = cfgRecord<ZEL_SnapIoCfg>(ModuleId::Snap);
    const auto *lamps = cfgRecord<ZEL_LampCfg>(ModuleId::Lamp);
    if (!cfg || !lamps)
        return 0;

    auto snap = gSnapIoObj.start();
    if (SnapIo_fpgaInit(*snap, *cfg, *lamps) != 0)
        return ZEL_FAIL("Fail to request fpgaGpio irq.");
    if (!addProcFile(*snap))
        return ZEL_FAIL("Fail to create proc.");
    if (!snap->mutex.create())
        return ZEL_FAIL("Fail to create mutex!");
    if (!snap->device.create(kName, kDeviceOps))
        return ZEL_FAIL("Fail to create cdev");
    if (cfg->spi.freq != 0)
        SnapIo_flashCapture = SnapIo_captureSet;
    ZEL_INFO("success SnapIO init...");
    return snap.commit();
}

int ZEL_snapIoExit()
{
    SnapIo_flashCapture = nullptr;
    gSnapIoObj.reset();
    ZEL_INFO("success SnapIo exit...");
    return 0;
}

extern "C" int ZEL_getSnapIoCfg(ZEL_SnapIoCfg *cfg)
{
    return copyCfgRecord(ModuleId::Snap, cfg) ? 0 : reportNoRecord();
}

extern "C" int ZEL_getMultiSnapIoCfg(ZEL_SnapIoCfg *entries, u32 *count)
{
    if (!entries || !count)
        return ZEL_FAIL("pSnapIoCfg or pCnt is NULL!");
    if (!cfgPresent(ModuleId::Snap))
        return reportNoRecord();

    const std::span<const ZEL_SnapIoCfg> record = cfgEntries<ZEL_SnapIoCfg>(ModuleId::Snap);
    const u8 stored = record.size();
    const u32 given = std::min<u32>(*count, stored);
    ZEL_INFO("SnapIoCfg: snaptraffic needs %d, existing %d, gaving %d", *count, stored, given);
    std::copy_n(record.begin(), given, entries);
    *count = given;
    return 0;
}

}  // namespace zel
