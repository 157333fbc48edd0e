// The 88E6240 Ethernet switch: keeps its fibre port at the speed of the SFP module that is plugged.
#include "board/switch/zel_switch.h"

#include <zel/switch.h>

#include "board/switch/switch_state.h"
#include "core/cfg/zel_cfg.h"
#include "core/proc_root.h"
#include "lib/list.h"

namespace zel {

constinit ModuleState<Switch> gSwitch;

namespace {

using enum FiberSpeed;

constexpr u32 kSpeedSettleMs = 100;
constexpr u32 kResetMs = 500;
constexpr u32 kBootMs = 200;

constexpr u8 kRegBitRate = 12;  // in units of 100 MBd
constexpr u8 kBitRate100 = 2;
constexpr u8 kBitRates1000[] = {6, 12, 13};
constexpr u8 kBitRateUnread = 0x30;
constexpr u32 kBitRateAttempts = 10;
constexpr u32 kBitRateRetryMs = 50;

constexpr u8 kRegSfpControl = 0x6E;
constexpr u8 kTransmitterOff = 0x40;
constexpr u8 kTransmitterOn = 0x20;
constexpr u32 kTransmitterOffMs = 100;

constexpr u32 kTickMs = 100;
constexpr u32 kTicksPerLinkCheck = 64;

// Also in a thread that is asked to stop: the switch carries the network after the unload, and needs a whole reset.
void waitInFull(u32 ms)
{
    const u64 end = JOQ_getCurTimeInMsec() + ms;
    JOQ_msleep(ms);
    if (const u64 now = JOQ_getCurTimeInMsec(); now < end)
        JOQ_mdelay(end - now);
}

int runAt(Switch &sw, FiberSpeed speed)
{
    changeFiberSpeed(sw, speed);
    return SW_enable(sw.bus, speed);
}

// ---- The SFP module ----

bool isPlugged(const Switch &sw) { return sw.absentPin.level() == 0U; }

// A module needs a moment after it is plugged.
u8 readBitRate(const Switch &sw)
{
    for (u32 attempt = 1;; ++attempt) {
        const std::optional<u8> rate = sw.sfp[kSfpIdentity].read8(kRegBitRate);
        if (rate || attempt == kBitRateAttempts)
            return rate.value_or(kBitRateUnread);
        JOQ_msleep(kBitRateRetryMs);
    }
}

int restartTransmitter(const I2cRegisters &diagnostics)
{
    (void)diagnostics.write8(kRegSfpControl, kTransmitterOff);
    JOQ_msleep(kTransmitterOffMs);
    return diagnostics.write8(kRegSfpControl, kTransmitterOn) ? 0 : -1;
}

int ZEL_SFPCheck(Switch &sw)
{
    const u8 rate = readBitRate(sw);
    if (rate == kBitRate100) {
        ZEL_INFO("Detct 100M SFP in, type(%#x)", rate);
        runAt(sw, Mbps100);
    } else if (contains(kBitRates1000, rate)) {
        ZEL_INFO("Detct 1000M SFP in, type(%#x)", rate);
        runAt(sw, Mbps1000);
    } else {
        ZEL_WARN("detct unkown SFP type(0x%02x)!! Set to 100M default", rate);
        if (sw.unknowSFPFlag == None)
            sw.unknowSFPFlag = Mbps100;
        return runAt(sw, Mbps100);
    }
    sw.unknowSFPFlag = None;
    return restartTransmitter(sw.sfp[kSfpDiagnostics]);
}

void SW_INTCallBack(Switch &sw) { requestSfpCheck(sw); }

// ---- Supervision ----

void tryOtherSpeed(Switch &sw)
{
    const FiberSpeed other = sw.unknowSFPFlag == Mbps100 ? Mbps1000 : Mbps100;
    ZEL_WARN("%s", other == Mbps1000 ? "Trying 1000M" : "Trying 100M");
    sw.plugged.disable();
    runAt(sw, other);
    sw.plugged.enable();
    sw.unknowSFPFlag = other;
}

void superviseLink(Switch &sw)
{
    if (SW_checkFiberLinkStatus(sw.bus) != 0)
        return;
    if (sw.unknowSFPFlag != None)
        tryOtherSpeed(sw);
    else if (!std::exchange(sw.SFPChecked, true))
        requestSfpCheck(sw);
}

void tick(Switch &sw)
{
    const Lock lock(sw.mutex);
    if (sw.checkRequested) {
        ZEL_WARN("SFP tick!");
        sw.ticks = 1;
        ZEL_SFPCheck(sw);
        sw.checkRequested = false;
        sw.plugged.enable();
    } else if (!isPlugged(sw)) {
        sw.SFPChecked = false;
        sw.unknowSFPFlag = None;
        sw.ticks = 1;
    } else if (sw.ticks++ % kTicksPerLinkCheck == 0) {
        superviseLink(sw);
    }
}

void ZEL_SwitchPthread(Switch &sw)
{
    while (!JOQ_thrShouldStop()) {
        tick(sw);
        JOQ_msleep(kTickMs);
    }
}

// ---- Start. The switch is worth setting up without any of these. ----

void createSfpDevices(Switch &sw, const ZEL_SwitchCfg &cfg)
{
    for (u32 i = 0; i < sw.sfp.size(); ++i) {
        if (!sw.sfp[i].create(cfg.sfpBus, cfg.sfpAddress + i))
            ZEL_ERROR("Fail to init I2C%d Device%d", cfg.sfpBus, cfg.sfpAddress + i);
    }
}

void SW_GPIOInit(Switch &sw, const ZEL_SwitchCfg &cfg)
{
    if (!sw.absentPin.claimInput(Gpio(cfg.sfpAbsentGpio)))
        ZEL_ERROR("VEM_gpioGetPin %d failed!", sw.absentPin.pin());
    if (!sw.plugged.attach(Gpio(cfg.sfpAbsentGpio), VEM_TRIGGER_FALLING, callback<SW_INTCallBack>(sw)))
        ZEL_ERROR("VEM_gpioRegInt failed!");
    if (!sw.speedPin.claimOutput(Gpio(cfg.speedGpio)))
        ZEL_ERROR("VEM_gpioGetPin %d failed!", sw.speedPin.pin());
    if (!sw.resetPin.claimOutput(Gpio(cfg.resetGpio)))
        ZEL_ERROR("Failed to get switch reset pin!");
}

}  // namespace

void changeFiberSpeed(Switch &sw, FiberSpeed speed)
{
    if (std::exchange(sw.lastFiberSpeed, speed) == speed)
        return;
    sw.speedPin.setDirection(VEM_GPIO_OUTPUT);
    sw.speedPin.set(speed == Mbps1000);
    waitInFull(kSpeedSettleMs);
    sw.resetPin.set(0);
    waitInFull(kResetMs);
    sw.resetPin.set(1);
    waitInFull(kBootMs);
    ZEL_externPhyInit(sw.bus);
}

void requestSfpCheck(Switch &sw)
{
    sw.plugged.disable();  // until the check is done, since the contacts bounce
    sw.checkRequested = true;
}

int ZEL_SWInit()
{
    const auto *cfg = cfgRecord<ZEL_SwitchCfg>(ModuleId::Switch);
    if (!cfg) {
        ZEL_WARN("Get switch cfg failed!");
        return 0;
    }

    auto sw = gSwitch.start();
    if (!sw->bus.find(cfg->smiAddress))
        return 0;
    if (!sw->mutex.create())
        return ZEL_FAIL("JOQ_mutexCreate failed!");
    const Lock lock(sw->mutex);
    if (!sw->proc.add(ZEL_drvGetProcHandle(), "ZELSwitch", kSwitchProcOps))
        return ZEL_FAIL("JOQ_kProcAddFile is failed!");

    createSfpDevices(*sw, *cfg);
    SW_GPIOInit(*sw, *cfg);
    if (isPlugged(*sw))
        ZEL_SFPCheck(*sw);
    else
        runAt(*sw, Mbps1000);

    sw->plugged.enable();
    ZEL_INFO("switch init ok");
    if (!sw->thread.start("ZEL_SwitchPthread", callback<ZEL_SwitchPthread>(*sw)))
        ZEL_ERROR("JOQ_thrCreate ZEL_SwitchPthread failed!");
    return sw.commit();
}

int ZEL_SWExit()
{
    gSwitch.reset();
    return 0;
}

}  // namespace zel
