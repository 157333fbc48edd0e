// One iris: the drivers that its record entry opens, and which of them is active.
#include "optics/iris/iris_device.h"

#include "lib/chip_registry.h"
#include "lib/list.h"

namespace zel {
namespace {

// Sets up one iris from its record entry and passes later commands to its active driver. setUp
// lets start check the entry, resolve a probed one and open drivers by iris type, and takes
// everything back if a step fails. Handles are kept by driver type, so a board with both drives
// can have two open while devType_ names the one in use. Drivers have to be registered before an
// iris that needs them is set up.
constinit ChipRegistry<IrisOps, ZEL_IRIS_DEV_TYPE_COUNT> gIrisDrivers;

// A type without a driver yields a table of nulls, so callers test just the entry they want and
// never the table.
const IrisOps &driver(u32 devType)
{
    static constexpr IrisOps kNoDriver{};
    const IrisOps *ops = gIrisDrivers.find(devType);
    return ops ? *ops : kNoDriver;
}

bool hasCheckPins(const ZEL_IrisCheckCfg &cfg)
{
    // All five pins are needed; a single VEM_GPIO_NONE makes check skip the driver's test.
    return !contains(std::array{cfg.gpioCtl, cfg.gpioSta, cfg.gpioSta1, cfg.gpioDC, cfg.gpioIris}, VEM_GPIO_NONE);
}

// The driver for a state, on a board with both drives.
u32 announceDrive(u32 state)
{
    if (state == ZEL_IRIS_DEVTYPE_PWM) {
        ZEL_INFO("ZEL_IRIS_DEVTYPE_PWM");
        return ZEL_IRIS_DEV_PWM;
    }
    if (state == ZEL_IRIS_DEVTYPE_BD6735)
        ZEL_INFO("ZEL_IRIS_DEVTYPE_BD6735");
    else
        ZEL_INFO("ZEL_IRIS_STATE_ZEL_LEN");
    // Every state but PWM ends here, so an unknown one also means the BD6735.
    return ZEL_IRIS_DEV_BD6735;
}

}  // namespace

int ZEL_irisRegister(u32 devType, const IrisOps &ops)
{
    return gIrisDrivers.add(devType, &ops) ? 0 : ZEL_FAIL("irisDevType %u too large !", devType);
}

// ---- The connector ----

bool IrisConnector::claim(Pin &pin, const char *name, u16 gpio, u32 direction, Site site)
{
    // A pin the board lacks and a pin held from an earlier call both count as success, which lets
    // route be called again for each change of drive.
    if (gpio == VEM_GPIO_NONE || pin.claimed() || pin.claim(Gpio(gpio), direction))
        return true;
    ZEL_ERROR_AT(site, "Iris get %s %u failed!", name, gpio);
    return false;
}

int IrisConnector::route(const ZEL_IrisCheckCfg &cfg, u32 state, Site site)
{
    if (!claim(gpioDC, "gpioDC", cfg.gpioDC, VEM_GPIO_OUTPUT, site) ||
        !claim(gpioIris, "gpioIris", cfg.gpioIris, VEM_GPIO_OUTPUT, site))
        return -1;
    // At most one of the two lines is high: PWM gives 1 and 0, BD6735 gives 0 and 1, and any other
    // state gives 0 and 0.
    gpioDC.setIfPresent(state == ZEL_IRIS_DEVTYPE_PWM);
    gpioIris.setIfPresent(state == ZEL_IRIS_DEVTYPE_BD6735);
    return 0;
}

// ---- Setting up ----

int IrisDev::open(u32 devType, const ZEL_IrisCfg &entry, Site site)
{
    const IrisOps &ops = driver(devType);
    if (!ops.OpOpen)
        return ZEL_FAIL_AT(site, "iris OpOpen is null!");
    if (ops.OpOpen(entry, handles_[devType]) != 0) {
        // A handle that is set has to mean an open driver, because close, movable and select all
        // go by that.
        handles_[devType].release();
        return ZEL_FAIL_AT(site, "iris OpOpen failed!");
    }
    devType_ = devType;
    return 0;
}

void IrisDev::close()
{
    for (u32 devType = 0; devType < handles_.size(); ++devType) {
        const IrisOps &ops = driver(devType);
        // OpClose is called for open drivers only, while the release after it covers every slot.
        if (handles_[devType] && ops.OpClose)
            ops.OpClose(handles_[devType]);
        handles_[devType].release();
    }
    connector_ = {};
    probePins_ = {};
    state_ = 0;
}

int IrisDev::openChecked(const ZEL_IrisCfg &entry)
{
    switch (entry.devType) {
    case ZEL_IRIS_DEV_PWM_OR_BD6735:
        // A board without the PWM channel opens the BD6735 alone, and select later refuses PWM
        // because its handle is empty.
        if (entry.dual.pwm.channel != ZEL_IRIS_NO_PWM && open(ZEL_IRIS_DEV_PWM, entry) != 0)
            return -1;
        // Opened last, so that devType_ is left at the BD6735, whose OpIrisChk check then calls.
        return open(ZEL_IRIS_DEV_BD6735, entry);
    case ZEL_IRIS_DEV_LENS_CHECKED:
    case ZEL_IRIS_DEV_DAC:
        return open(entry.devType, entry);
    default:
        return 0;
    }
}

int IrisDev::check(const ZEL_IrisCfg &entry)
{
    // The answer that stands when the board has no pins for the check.
    state_ = ZEL_IRIS_DEVTYPE_BD6735;
    if (!hasCheckPins(entry.check))
        return 0;

    const IrisOps &ops = driver(devType_);
    if (!ops.OpIrisChk)
        return ZEL_FAIL("iris OpIrisChk is null!");
    return ops.OpIrisChk(handles_[devType_], entry, connector_, state_) == 0 ? 0 : ZEL_FAIL("iris OpIrisChk failed!");
}

int IrisDev::startChecked(u32 index, const ZEL_IrisCfg &entry)
{
    ZEL_INFO("iris irisType %d devType %d", entry.irisType, entry.devType);
    if (openChecked(entry) != 0 || check(entry) != 0)
        return -1;
    ZEL_INFO("iris%d pIrisState:%d ", index, state_);
    // With both drives open, the state found picks the active one: ZEL_IRIS_DEVTYPE_PWM moves
    // devType_ from the BD6735 to ZEL_IRIS_DEV_PWM.
    if (entry.devType == ZEL_IRIS_DEV_PWM_OR_BD6735)
        devType_ = announceDrive(state_);
    return 0;
}

int IrisDev::startHall(const ZEL_IrisCfg &entry)
{
    ZEL_INFO("iris type %d dev type %d", entry.irisType, entry.devType);
    if (entry.devType == ZEL_IRIS_DEV_AN41908)
        ZEL_INFO("iris OpOpen 41908!");
    else if (entry.devType == ZEL_IRIS_DEV_AN41908_SMOOTH)
        ZEL_INFO("iris OpOpen 41908_Smooth_drive!");
    else if (entry.devType != ZEL_IRIS_DEV_LENS_HALL)
        return 0;
    return open(entry.devType, entry);
}

int IrisDev::start(u32 index, ZEL_IrisCfg &entry)
{
    // devType is used as an index into handles_ from here on, so the bound has to be checked
    // first.
    if (entry.irisType > ZEL_IRIS_TYPE_HALL_OR_DC || entry.devType >= ZEL_IRIS_DEV_TYPE_COUNT)
        return ZEL_FAIL("iris%d irisType %u %u too large !", index, entry.irisType, entry.devType);
    // Rewrites irisType and devType, so everything that depends on them is read afterwards.
    if (entry.irisType == ZEL_IRIS_TYPE_PROBED && resolveProbedIris(entry, probePins_) != 0)
        return -1;

    ZEL_INFO("iris%d irisType:%d ", index, entry.irisType);
    devType_ = entry.devType;
    switch (entry.irisType) {
    case ZEL_IRIS_TYPE_DC:
        ZEL_INFO("iris dev type %d", entry.devType);
        return open(entry.devType, entry);
    case ZEL_IRIS_TYPE_CHECKED:
        return startChecked(index, entry);
    case ZEL_IRIS_TYPE_HALL:
        return startHall(entry);
    // The remaining types are accepted with no driver opened.
    default:
        return 0;
    }
}

int IrisDev::setUp(u32 index, ZEL_IrisCfg &entry)
{
    if (start(index, entry) != 0) {
        close();
        return -1;
    }
    // Copied only now, because start may have rewritten the entry.
    cfg_ = entry;
    valid_ = true;
    return 0;
}

// ---- Using it ----

int IrisDev::adjust(s32 value, Site site) const
{
    const IrisOps &ops = driver(devType_);
    // A driver without OpAdjust takes any value and reports success.
    if (ops.OpAdjust && ops.OpAdjust(handles_[devType_], value) != 0)
        return ZEL_FAIL_AT(site, "iris OpAdjust failed!");
    return 0;
}

int IrisDev::select(u32 state)
{
    // On a board with a single drive the state is not looked at, and the active driver's OpSelect
    // simply runs again.
    u32 devType = devType_;
    if (cfg_.devType == ZEL_IRIS_DEV_PWM_OR_BD6735) {
        if (state == ZEL_IRIS_STATE_ZEL_LEN)
            return 0;
        // A driver that is not open would refuse every later command, this one included.
        if (state == ZEL_IRIS_DEVTYPE_PWM && !handles_[ZEL_IRIS_DEV_PWM])
            return ZEL_FAIL("The board has no PWM iris !");
        if (state == ZEL_IRIS_DEVTYPE_PWM || state == ZEL_IRIS_DEVTYPE_BD6735)
            devType = announceDrive(state);
    }

    const IrisOps &ops = driver(devType);
    if (ops.OpSelect && ops.OpSelect(cfg_, connector_) != 0)
        return -1;
    // Changed only after OpSelect has agreed, so a refusal leaves the former driver active.
    devType_ = devType;
    return 0;
}

}  // namespace zel
