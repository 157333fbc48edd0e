// A heater on a pin: switched with hysteresis or pulsed at a percentage, and for disks limited in time.
#include <zel/temp.h>

#include <atomic>

#include "lib/gpio.h"
#include "lib/log.h"
#include "lib/sync.h"
#include "lib/thread.h"
#include "lib/timer.h"
#include "optics/heat/zel_heat.h"

namespace zel {
namespace {

constexpr s32 kByHandUpperTemp = 65535;  // either threshold means that the heater is worked by hand
constexpr s32 kByHandFloorTemp = -65535;
constexpr s32 kHighestSafeTemp = 49;
constexpr u32 kSlotsPerCycle = 100;
constexpr u32 kRegulatedPercent = 50;
constexpr u32 kDiskPeriodMs = 30 * 60 * 1000;  // of the heating, and of the ban after it
constexpr u32 kMaxOnCommands = 12;             // in one period

// Names a pin and the level at which it is on.
struct Output {
    bool turn(bool on, Site site = {}) const
    {
        if (gpio.setActive(on, activeLevel))
            return true;
        ZEL_ERROR_AT(site, "gpio set level %d failed!", gpio.pin());
        return false;
    }

    [[nodiscard]] std::optional<u32> level(Site site = {}) const
    {
        const std::optional<u32> level = gpio.level();
        if (!level)
            ZEL_WARN_AT(site, "VEM_gpioGetLevel failed!");
        return level;
    }

    Gpio gpio;
    u32 activeLevel = 1;
};

struct GpioHeater : Immovable {
    ~GpioHeater()
    {
        powerThread.release();
        timer.release();
        if (heatClaim.claimed())
            heat.turn(false);
    }

    [[nodiscard]] bool underPowerControl() const { return powerCtrlDelay != 0; }

    std::atomic<s32> upperTemp{0};
    std::atomic<s32> floorTemp{0};
    u32 tempPort = ZEL_HEAT_NO_PORT;
    Output heat;
    Output diskPower;
    Pin heatClaim;
    Pin diskPowerClaim;
    Timer timer;  // only a disk heater has one

    u32 powerCtrlDelay = 0;                 // ms in a slot
    std::atomic<u32> powerCtrlValue{0};     // per cent
    std::atomic<u32> powerCtrlHeatTime{0};  // slots spent on
    Mutex slotMutex;                        // guards the next two, and keeps a slot from undoing a cut-off
    u32 duty = 0;                           // the percentage of the present cycle
    bool slotIsOn = false;
    Thread powerThread;
};

enum class DiskState { Normal, Heating, Banned, HeldOn };

// All heaters share these.
constinit std::atomic<s32> gCurTemp{ZEL_TEMP_INVALID};  // whole degrees, from the application
constinit std::atomic<DiskState> gHeatDiskstate{DiskState::Normal};
constinit std::atomic<bool> gHeatTimerstate{false};  // a timer has been started
constinit std::atomic<u32> gHeatOptCnt{0};
constinit std::array<Output, ZEL_HEAT_MAX_HEATERS> gDiskHeaters;  // filled during the load
constinit u32 gDiskHeaterCount = 0;

// ---- Power control ----

void runSlot(GpioHeater &heater, u32 slot)
{
    const Lock lock(heater.slotMutex);
    if (slot == 0)
        heater.duty = heater.powerCtrlValue;
    const bool on = slot < heater.duty;
    if (on != std::exchange(heater.slotIsOn, on) && !heater.heat.gpio.setActive(on, heater.heat.activeLevel))
        ZEL_WARN("gpio set level %d failed!", heater.heat.gpio.pin());
    if (on)
        ++heater.powerCtrlHeatTime;
}

void ZEL_heatPowerCtrlRunThr(GpioHeater &heater)
{
    for (u32 slot = 0; !JOQ_thrShouldStop(); slot = (slot + 1) % kSlotsPerCycle) {
        runSlot(heater, slot);
        JOQ_msleep(heater.powerCtrlDelay);
    }
}

// Off at once, and until something asks for heat again.
void cutOff(GpioHeater &heater, Site site = {})
{
    const Lock lock(heater.slotMutex);
    heater.powerCtrlValue = 0;
    heater.duty = 0;
    heater.slotIsOn = false;
    heater.heat.turn(false, site);
}

// ---- Disk heating ----

void heat_timerCb()
{
    DiskState state = DiskState::Heating;
    if (gHeatDiskstate.compare_exchange_strong(state, DiskState::Banned)) {
        for (const Output &heat : std::span(gDiskHeaters).first(gDiskHeaterCount)) {
            if (heat.level() != inverse(heat.activeLevel))
                heat.turn(false);
        }
        ZEL_INFO("heat time over ,close heater");
    } else if (state == DiskState::Banned) {
        gHeatOptCnt = 0;
        gHeatDiskstate.compare_exchange_strong(state, DiskState::Normal);
        ZEL_INFO("heat ban time over ,heat func recover ");
    }
}

int startDiskPeriod(const GpioHeater &heater)
{
    if (gHeatTimerstate && heater.timer.get() && !heater.timer.stop())
        return ZEL_FAIL("stop heat timer failed !");
    if (!heater.timer.start())
        return ZEL_FAIL("start heat timer failed !");
    gHeatTimerstate = true;
    gHeatDiskstate = DiskState::Heating;
    return 0;
}

int heatDisk(const GpioHeater &heater, bool on)
{
    const DiskState state = gHeatDiskstate;
    if (!on) {
        if (state != DiskState::HeldOn)
            heater.heat.turn(false);
        return 0;
    }

    if (state == DiskState::Normal) {
        if (startDiskPeriod(heater) != 0)
            return -1;
    } else if (state != DiskState::Heating || gHeatOptCnt >= kMaxOnCommands) {
        return 0;
    }
    ++gHeatOptCnt;
    heater.heat.turn(true);
    if (gHeatDiskstate == DiskState::Banned)  // the period ended during this command
        heater.heat.turn(false);
    return 0;
}

// ---- The operations ----

int prepareDisk(GpioHeater &heater, const HeatGpioCfg &cfg)
{
    if (!heater.timer.create(callback<heat_timerCb>(), JOQ_TIMER_PERIODIC, kDiskPeriodMs))
        return ZEL_FAIL("Fail to create triger timer!");
    gHeatDiskstate = DiskState::Normal;
    heater.diskPower = {Gpio(cfg.diskGpio), cfg.diskLevel};
    if (heater.diskPower.gpio.present() && !heater.diskPowerClaim.claimOutput(heater.diskPower.gpio))
        return ZEL_FAIL("get pin %d failed!", heater.diskPower.gpio.pin());
    return 0;
}

int TEMP_heatCreate(DriverState &state, const ZEL_HeatCfg &record)
{
    const HeatGpioCfg &cfg = record.gpio;
    GpioHeater *heater = state.create<GpioHeater>();
    if (!heater || !heater->slotMutex.create())
        return ZEL_FAIL("mem malloc failed!");
    heater->heat = {Gpio(cfg.heatGpio), cfg.heatLevel};
    const Gpio gpio = heater->heat.gpio;
    if (!heater->heatClaim.claimOutput(gpio))
        return ZEL_FAIL("get pin %d failed!", gpio.pin());

    heater->upperTemp = record.upperTemp;
    heater->floorTemp = record.floorTemp;
    heater->tempPort = cfg.tempPort;
    heater->powerCtrlDelay = cfg.cycleMs / kSlotsPerCycle;
    const bool forDisk = record.capBits == ZEL_HEAT_CAP_DISK;
    if (forDisk && prepareDisk(*heater, cfg) != 0)
        return -1;

    if (!gpio.setActive(false, cfg.heatLevel))
        return ZEL_FAIL("set gpiolevel %d failed!", gpio.pin());
    if (heater->underPowerControl() &&
        !heater->powerThread.start("ZEL_heatPowerCtrlRunThr", callback<ZEL_heatPowerCtrlRunThr>(*heater)))
        return ZEL_FAIL("Fail to create power ctrl heat run thread!");
    if (forDisk)
        gDiskHeaters[gDiskHeaterCount++] = heater->heat;
    return 0;
}

TempValue measure(u32 port)
{
    TempValue value{.degrees = ZEL_TEMP_INVALID, .portId = port};
    TEMP_readTemperature(&value);
    return value;
}

int TEMP_heatRunThr(GpioHeater &heater)
{
    const bool hasPort = heater.tempPort != ZEL_HEAT_NO_PORT;
    const s32 degrees = hasPort ? measure(heater.tempPort).degrees : gCurTemp.load();
    if (!hasPort && degrees == ZEL_TEMP_INVALID)
        return 0;

    const bool tooCold = degrees <= heater.floorTemp;
    if (heater.upperTemp == kByHandUpperTemp || heater.floorTemp == kByHandFloorTemp) {
        if (degrees > kHighestSafeTemp) {  // as a failed reading is
            ZEL_INFO("temprature is dangerous...heat cutdown");
            cutOff(heater);
        }
    } else if (degrees == ZEL_TEMP_INVALID) {
        cutOff(heater);
    } else if (tooCold || degrees >= heater.upperTemp) {
        if (heater.underPowerControl())
            heater.powerCtrlValue = tooCold ? kRegulatedPercent : 0;
        else
            heater.heat.turn(tooCold);
    }
    return 0;
}

int TEMP_heatInfo(GpioHeater &heater)
{
    if (heater.tempPort != ZEL_HEAT_NO_PORT) {
        const TempValue value = measure(heater.tempPort);
        ZEL_INFO("port%d temperature : %d.%d", heater.tempPort, value.degrees, value.fraction);
    }
    if (heater.underPowerControl()) {
        ZEL_INFO("powerCtrlDelay : %dms", heater.powerCtrlDelay);
        ZEL_INFO("powerCtrlHeatTime : %d", heater.powerCtrlHeatTime.load());
        ZEL_INFO("powerCtrlValue : %d%%", heater.powerCtrlValue.load());
    }
    const u32 level = heater.heat.level().value_or(0);
    ZEL_INFO("upperTemp : %d", heater.upperTemp.load());
    ZEL_INFO("floorTemp : %d", heater.floorTemp.load());
    ZEL_INFO("enGpioLevel : %d", level);
    return 0;
}

int TEMP_heatSet(GpioHeater &heater, u32 value)
{
    if (!heater.underPowerControl())
        return heater.heat.turn(value != 0) ? 0 : -1;
    heater.powerCtrlValue = value;
    ZEL_INFO("heater power is %d%%", value);
    return 0;
}

int workByHand(GpioHeater &heater, const HeatTransformParam &param)
{
    heater.upperTemp = kByHandUpperTemp;
    heater.floorTemp = kByHandFloorTemp;
    if (heater.underPowerControl())
        heater.powerCtrlValue = param.onOff;
    else if (!heater.heat.turn(param.onOff == 1))
        return -1;
    if (param.capBits == ZEL_HEAT_CAP_DISK)
        gHeatDiskstate = param.onOff == 1 ? DiskState::HeldOn : DiskState::Normal;
    return 0;
}

int TEMP_heatTramsFrm(GpioHeater &heater, const HeatTransformParam &param)
{
    switch (param.mode) {
    case ZEL_HEAT_MODE_THRESHOLDS:
        heater.upperTemp = param.upperTemp;
        heater.floorTemp = param.floorTemp;
        return 0;
    case ZEL_HEAT_MODE_BY_HAND:
        return workByHand(heater, param);
    case ZEL_HEAT_MODE_DISK:
        return param.capBits == ZEL_HEAT_CAP_DISK ? heatDisk(heater, param.onOff == 1) : 0;
    default:
        return 0;
    }
}

int TEMP_heatGetAutoCap(GpioHeater &heater, HeatAutoCapParam &param)
{
    param.manualCaps = heater.tempPort == ZEL_HEAT_NO_PORT ? 0 : 1;
    return 0;
}

int TEMP_heatSetCurTemp(const DriverState &, const HeatCurTempParam &param)
{
    gCurTemp = param.degrees;
    return 0;
}

int TEMP_SetDiskPower(GpioHeater &heater, const HeatManuSetParam &param)
{
    if (!heater.diskPower.gpio.present())
        return 0;
    if (!heater.diskPower.turn(param.DiskPower == 1))
        return -1;
    ZEL_INFO("TEMP_SetDiskPower gpio:%d DiskPower:%d", heater.diskPower.gpio.pin(), param.DiskPower);
    return 0;
}

constexpr HeatOps kOps{
    .OpCreate = TEMP_heatCreate,
    .OpThrRun = onState<TEMP_heatRunThr>,
    .OpInfo = onState<TEMP_heatInfo>,
    .OpSet = onState<TEMP_heatSet>,
    .OpTransform = onState<TEMP_heatTramsFrm>,
    .OpGetAutoCap = onState<TEMP_heatGetAutoCap>,
    .OpSetCurTemp = TEMP_heatSetCurTemp,
    .OpSetDiskPower = onState<TEMP_SetDiskPower>,
};

}  // namespace

int ZEL_tempHeatInit() { return ZEL_heatRegister(ZEL_HEAT_GPIO, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register heatdev"); }

int ZEL_tempHeatExit() { return 0; }

}  // namespace zel
