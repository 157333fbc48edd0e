// A heater on a pin: switched with hysteresis or pulsed at a percentage, and for disks limited in time.
#include <zel/temp.h>

#include <algorithm>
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
    ~GpioHeater();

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
    Mutex slotMutex;                        // guards the next two; the heater's pin is written only under it
    u32 duty = 0;                           // the percentage of the present cycle
    bool slotIsOn = false;                  // the pin's level, so that a slot writes only what differs from it
    Thread powerThread;
};

enum class DiskState { Normal, Heating, Banned, HeldOn };

// The disk heaters share one period: those with the disk bit, of which only a heater with no other bit has a timer. A
// command and an expiry each hold gDiskMutex for the whole of their work, and take a heater's slotMutex only inside it.
struct DiskHeaters {
    [[nodiscard]] std::span<GpioHeater *> heaters() { return std::span(listed).first(count); }

    std::array<GpioHeater *, ZEL_HEAT_MAX_HEATERS> listed{};
    u32 count = 0;
    const GpioHeater *timed = nullptr;  // whose timer times the period; the others' are stopped
};

// All heaters share these.
constinit std::atomic<s32> gCurTemp{ZEL_TEMP_INVALID};  // whole degrees, from the application
constinit StaticMutex gDiskMutex{"heat disk"};
constinit DiskHeaters gDiskHeaters;  // under gDiskMutex, as are the next two
constinit DiskState gHeatDiskstate = DiskState::Normal;
constinit u32 gHeatOptCnt = 0;

void list(GpioHeater &heater)
{
    const Lock lock(gDiskMutex);
    gDiskHeaters.listed[gDiskHeaters.count++] = &heater;  // no more heaters than entries live at one time
}

void unlist(const GpioHeater &heater)
{
    const Lock lock(gDiskMutex);
    const auto heaters = gDiskHeaters.heaters();
    const auto found = std::ranges::find(heaters, &heater);
    if (found != heaters.end()) {
        *found = heaters.back();
        --gDiskHeaters.count;
    }
    if (gDiskHeaters.timed == &heater)
        gDiskHeaters.timed = nullptr;
}

// Out of the list first, so that no expiry reaches it any more.
GpioHeater::~GpioHeater()
{
    unlist(*this);
    powerThread.release();
    timer.release();
    if (heatClaim.claimed())
        heat.turn(false);
}

// ---- The heater's pin ----

// The caller holds slotMutex.
bool drive(GpioHeater &heater, bool on, Site site = {})
{
    if (!heater.heat.gpio.setActive(on, heater.heat.activeLevel)) {
        ZEL_ERROR_AT(site, "gpio set level %d failed!", heater.heat.gpio.pin());
        return false;
    }
    heater.slotIsOn = on;
    return true;
}

bool turn(GpioHeater &heater, bool on, Site site = {})
{
    const Lock lock(heater.slotMutex);
    return drive(heater, on, site);
}

// Off at once, and until something asks for heat again.
bool cutOff(GpioHeater &heater, Site site = {})
{
    const Lock lock(heater.slotMutex);
    heater.powerCtrlValue = 0;
    heater.duty = 0;
    return drive(heater, false, site);
}

// ---- Power control ----

void runSlot(GpioHeater &heater, u32 slot)
{
    const Lock lock(heater.slotMutex);
    if (slot == 0)
        heater.duty = heater.powerCtrlValue;
    const bool on = slot < heater.duty;
    if (on != heater.slotIsOn) {
        if (heater.heat.gpio.setActive(on, heater.heat.activeLevel))
            heater.slotIsOn = on;
        else
            ZEL_WARN("gpio set level %d failed!", heater.heat.gpio.pin());  // and again in the next slot
    }
    if (heater.slotIsOn)
        ++heater.powerCtrlHeatTime;
}

void ZEL_heatPowerCtrlRunThr(GpioHeater &heater)
{
    for (u32 slot = 0; !JOQ_thrShouldStop(); slot = (slot + 1) % kSlotsPerCycle) {
        runSlot(heater, slot);
        JOQ_msleep(heater.powerCtrlDelay);
    }
}

// A percentage of 0 ends the present on-phase too.
bool setPower(GpioHeater &heater, u32 percent)
{
    if (percent == 0)
        return cutOff(heater);
    heater.powerCtrlValue = percent;
    return true;
}

// ---- Disk heating ----

// Off unless the pin reads off already, and under power control at 0 % until something asks for heat again.
void endHeating(GpioHeater &heater)
{
    const Lock lock(heater.slotMutex);
    heater.powerCtrlValue = 0;
    heater.duty = 0;
    if (heater.heat.level() == inverse(heater.heat.activeLevel))
        heater.slotIsOn = false;
    else
        drive(heater, false);
}

void heat_timerCb(const GpioHeater &expired)
{
    const Lock lock(gDiskMutex);
    if (&expired != gDiskHeaters.timed)  // stopped as it fired
        return;
    if (gHeatDiskstate == DiskState::Heating) {
        for (GpioHeater *heater : gDiskHeaters.heaters())
            endHeating(*heater);
        gHeatDiskstate = DiskState::Banned;
        ZEL_INFO("heat time over ,close heater");
    } else if (gHeatDiskstate == DiskState::Banned) {
        gHeatOptCnt = 0;
        gHeatDiskstate = DiskState::Normal;
        ZEL_INFO("heat ban time over ,heat func recover ");
    }
}

// The caller holds gDiskMutex.
int startDiskPeriod(const GpioHeater &heater)
{
    if (gDiskHeaters.timed && !gDiskHeaters.timed->timer.stop())
        return ZEL_FAIL("stop heat timer failed !");
    if (!heater.timer.start())
        return ZEL_FAIL("start heat timer failed !");
    gDiskHeaters.timed = &heater;
    gHeatDiskstate = DiskState::Heating;
    return 0;
}

int heatDisk(GpioHeater &heater, bool on)
{
    const Lock lock(gDiskMutex);
    if (!on) {
        if (gHeatDiskstate != DiskState::HeldOn)
            turn(heater, false);
        return 0;
    }

    if (gHeatDiskstate == DiskState::Normal) {
        if (startDiskPeriod(heater) != 0)
            return -1;
    } else if (gHeatDiskstate != DiskState::Heating || gHeatOptCnt >= kMaxOnCommands) {
        return 0;
    }
    ++gHeatOptCnt;
    turn(heater, true);
    return 0;
}

// ---- The operations ----

int prepareDisk(GpioHeater &heater, const HeatGpioCfg &cfg)
{
    if (!heater.timer.create(callback<heat_timerCb>(heater), JOQ_TIMER_PERIODIC, kDiskPeriodMs))
        return ZEL_FAIL("Fail to create triger timer!");
    {
        const Lock lock(gDiskMutex);
        gHeatDiskstate = DiskState::Normal;
    }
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
    if ((record.capBits & ZEL_HEAT_CAP_DISK) != 0)
        list(*heater);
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
            turn(heater, tooCold);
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
        return turn(heater, value != 0) ? 0 : -1;
    ZEL_INFO("heater power is %d%%", value);
    return setPower(heater, value) ? 0 : -1;
}

int workByHand(GpioHeater &heater, const HeatTransformParam &param)
{
    heater.upperTemp = kByHandUpperTemp;
    heater.floorTemp = kByHandFloorTemp;
    if (heater.underPowerControl() ? !setPower(heater, param.onOff) : !turn(heater, param.onOff == 1))
        return -1;
    if (param.capBits == ZEL_HEAT_CAP_DISK) {
        const Lock lock(gDiskMutex);
        gHeatDiskstate = param.onOff == 1 ? DiskState::HeldOn : DiskState::Normal;
    }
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
