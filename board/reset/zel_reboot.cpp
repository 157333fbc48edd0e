// Restarts the board by a reset pin or the SoC's watchdog, and keeps what two processes tell each other before that.
#include "board/reset/zel_reboot.h"

#include <zel/imu.h>
#include <zel/misc.h>

#include <algorithm>

#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "core/zel_bootpara.h"
#include "lib/gpio.h"
#include "lib/log.h"
#include "lib/memory.h"
#include "lib/module_state.h"
#include "lib/outside_symbol.h"
#include "lib/sync.h"

namespace zel {
namespace {

// All are busy waits with interrupts masked, so that nothing else runs here while the reset is pending.
constexpr u32 kBeforePulseMs = 800;
constexpr u32 kPulseMs = 20;
constexpr u32 kWatchdogTimeoutMs = 800;
constexpr u32 kWatchdogWaitMs = 999;
constexpr u32 kThermalWaitMs = 12000;

constexpr const char *kReboot = "ZEL_reboot";  // the name under which its steps log

// A reboot is attempted whatever failed before it, so this runs with any of its handles missing.
struct Reboot {
    std::span<const ZEL_RstSysCfg> methods;
    Buffer<Pin> pins;  // one for each method
    Spinlock ghLock;   // keeps the pulses and the watchdog programming of two reboots apart
    Mutex syncMutex;
    ResetSyncBlock sync;
    std::atomic<bool> rebooting;
};
constinit ModuleState<Reboot> gRebootObj;

// Holds a spinlock if it exists, and otherwise only complains.
class LockIfAny : Immovable {
public:
    LockIfAny(const Spinlock &lock, const char *lockError, const char *unlockError)
        : lock_(lock), unlockError_(unlockError)
    {
        if (lock_)
            lock_.lock();
        else
            ZEL_ERROR_AT(kReboot, "%s", lockError);
    }

    ~LockIfAny()
    {
        if (lock_)
            lock_.unlock();
        else
            ZEL_ERROR_AT(kReboot, "%s", unlockError_);
    }

private:
    const Spinlock &lock_;
    const char *unlockError_;
};

// ---- Rebooting ----

void flushLog()
{
    const OutsideSymbol<int()> flush("LOG_drvFlushRam");
    if (flush && flush() != 0)
        ZEL_ERROR_AT(kReboot, "Fail to printf log while reboot!");
}

void silenceImu()
{
    if (IMU_disableInt() != 0)
        ZEL_ERROR_AT(kReboot, "Fail to disable IMU int!");
}

void pulsePin(const Spinlock &ghLock, Gpio gpio, u32 activeLevel)
{
    const LockIfAny lock(ghLock, "Reboot gpio spinLock failed !", "Reboot gpio spinUnlock failed !");
    JOQ_mdelay(kBeforePulseMs);
    gpio.setDirection(VEM_GPIO_OUTPUT);
    gpio.set(activeLevel);
    JOQ_mdelay(kPulseMs);
    gpio.set(inverse(activeLevel));
}

void starveWatchdog(const Spinlock &ghLock)
{
    const LockIfAny lock(ghLock, "Reboot wdt spinLock failed !", "Reboot wdt spinUnlock failed !");
    if (VEM_watchdogDisable() != 0)
        ZEL_ERROR_AT(kReboot, "Disable wdt !");
    if (VEM_watchdogSetTimeout(kWatchdogTimeoutMs) != 0)
        ZEL_ERROR_AT(kReboot, "Set wdt timeout failed !");
    VEM_watchdogEnable();
    VEM_watchdogFeed();
    JOQ_mdelay(kWatchdogWaitMs);
}

void cutThermalPower(Gpio gpio, u32 activeLevel)
{
    ZEL_INFO("thermal camera resetting, wait 12s, gpio=%d", gpio.word());
    gpio.setDirection(VEM_GPIO_OUTPUT);
    gpio.set(activeLevel);
    JOQ_mdelay(kThermalWaitMs);
}

void attempt(const ZEL_RstSysCfg &method, const Spinlock &ownLock, const Spinlock &ghLock)
{
    if (method.type == ZEL_REBOOT_WATCHDOG) {
        ZEL_INFO("will reset by WDT!!");
        silenceImu();  // it sleeps, so it comes before the locks
    }

    const LockIfAny lock(ownLock, "Reboot spinLock failed !", "Reboot spinUnLock failed !");
    const Gpio gpio(method.gpio);
    switch (method.type) {
    case ZEL_REBOOT_PIN:
    case ZEL_REBOOT_IDLE_PIN:
    case ZEL_REBOOT_IDLE_PIN_2:
        if (gpio.present())
            pulsePin(ghLock, gpio, method.activeLevel);
        break;
    case ZEL_REBOOT_WATCHDOG:
        starveWatchdog(ghLock);
        ZEL_INFO("reset by WDT!!");
        break;
    case ZEL_REBOOT_THERMAL_POWER:
        cutThermalPower(gpio, method.activeLevel);
        break;
    default:
        break;
    }
}

// ---- The block that the processes share ----

int ZEL_setResetSyncInfo(const ResetSyncInfo &info)
{
    const auto reboot = gRebootObj.use();
    if (!reboot || !reboot->syncMutex)
        return -1;

    const Lock lock(reboot->syncMutex);
    if (info.process == 0) {
        reboot->sync.process0Flag = info.block.process0Flag;
    } else if (info.process == 1) {
        reboot->sync.process1Word = info.block.process1Word;
        reboot->sync.process1Flag = info.block.process1Flag;
    } else {
        return ZEL_FAIL("process error!");
    }
    return 0;
}

int ZEL_getResetSyncInfo(ResetSyncInfo &info)
{
    const auto reboot = gRebootObj.use();
    if (!reboot || !reboot->syncMutex)
        return -1;

    const Lock lock(reboot->syncMutex);
    info.block = reboot->sync;
    info.block.rebooting = reboot->rebooting ? 1 : 0;
    return 0;
}

// ---- Starting ----

bool isHeldInactive(const ZEL_RstSysCfg &method)
{
    return (method.type == ZEL_REBOOT_PIN || method.type == ZEL_REBOOT_THERMAL_POWER) && Gpio(method.gpio).present();
}

int parkPins(Reboot &reboot, Site site = {})
{
    if (!reboot.pins.allocate(reboot.methods.size()))
        return ZEL_FAIL_AT(site, "Mem alloc failed !");

    for (u32 i = 0; i < reboot.methods.size(); ++i) {
        const ZEL_RstSysCfg &method = reboot.methods[i];
        if (!isHeldInactive(method))
            continue;
        // The level comes first, or becoming an output could reset the board.
        const Gpio gpio(method.gpio);
        gpio.setActive(false, method.activeLevel);
        if (!reboot.pins[i].claimOutput(gpio))
            ZEL_ERROR_AT(site, "Get gpio %u failed !", gpio.pin());
        if (!gpio.setActive(false, method.activeLevel))
            return ZEL_FAIL_AT(site, "set gpio %u failed !", gpio.pin());
    }
    return 0;
}

}  // namespace

int ZEL_reboot()
{
    if (bootpara.qv_keyboard == 0)
        flushLog();

    const auto reboot = gRebootObj.use();
    if (!reboot)
        return 0;
    reboot->rebooting = true;

    Spinlock ownLock;  // masks interrupts also for the method that does not take ghLock
    if (!ownLock.create())
        ZEL_ERROR("ZEL_reboot Create spinlock error !");
    for (const ZEL_RstSysCfg &method : reboot->methods)
        attempt(method, ownLock, reboot->ghLock);
    return 0;
}

int ZEL_rebootInit()
{
    ZelMiscCbTable &slots = ZEL_miscGetCbParams();
    slots.OpReboot = ZEL_reboot;
    slots.OpSetResetSync = ZEL_setResetSyncInfo;
    slots.OpGetResetSync = ZEL_getResetSyncInfo;
    if (!cfgPresent(ModuleId::ResetSystem))
        return ZEL_FAIL("Get reset sys cfg failed !");

    auto reboot = gRebootObj.start(cfgEntries<ZEL_RstSysCfg>(ModuleId::ResetSystem));
    ZEL_INFO("Reboot system counter %d!", reboot->methods.size());
    if (!reboot->ghLock.create())
        ZEL_ERROR("Reboot wdt Create spinlock error !");
    if (!reboot->syncMutex.create())
        ZEL_ERROR("sync info mutex create failed!");
    const int result = parkPins(*reboot);
    reboot.commit();

    if (std::ranges::any_of(reboot->methods, isHeldInactive))
        return result;
    return reboot->syncMutex ? result : -1;
}

int ZEL_rebootExit()
{
    if (!gRebootObj)
        return 0;
    gRebootObj.close();
    bool released = gRebootObj->ghLock.release();
    for (Pin &pin : gRebootObj->pins)
        released &= pin.release();
    gRebootObj.reset();
    return released ? 0 : ZEL_FAIL("Reboot wdt delete spinlock failed !");
}

}  // namespace zel
