// The touch-panel class: a panel for each configured chip, their versions, the proc file and firmware access.
#include "mcu/touch/zel_touchpanel.h"

#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "core/proc_root.h"
#include "lib/char_device.h"
#include "lib/chip_registry.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "mcu/touch/touch_panel.h"

namespace zel {
namespace {

constexpr const char *kHelp[] = {
    "**********TOUCHPANEL cmd************", "| -h : for help                |", "| -o : for open print point    |",
    "| -c : for close print point   |",     "********************************",
};

struct TouchpanelModule {
    TouchShared shared;
    std::array<TouchPanel, ZEL_TOUCH_CHIP_COUNT> panels;  // by chip id; one without a name is not fitted
    CharDevice device;
    AnnouncedProcFile proc;
};

constinit ChipRegistry<TouchChipOps, ZEL_TOUCH_CHIP_COUNT> gTouchChips;
constinit ModuleState<TouchpanelModule> gTouchpanelObj;

// Warns when the panel's driver lacks the operation.
bool offers(const TouchPanel &panel, auto TouchChipOps::*operation, const char *label, Site site = {})
{
    if (panel.ops && panel.ops->*operation)
        return true;
    ZEL_WARN_AT(site, "Chip %s %s is NULL", panel.chip.cfg.name, label);
    return false;
}

int ZEL_getTouchVersion(std::span<u32> versions)
{
    const auto touch = gTouchpanelObj.use();
    if (!touch)
        return -1;

    u32 count = 0;
    for (TouchPanel &panel : touch->panels) {
        if (count == versions.size())
            break;
        if (!panel.chip.cfg.name || !offers(panel, &TouchChipOps::getVersion, "OpChipGetVersion"))
            continue;
        if (!panel.ready || panel.ops->getVersion(panel.chip, versions[count]) != 0)
            return -1;
        ZEL_INFO("version[%d],===0x%x", count, versions[count]);
        ++count;
    }
    return count > 0 ? 0 : -1;
}

int TOUCHPANEL_procRead(ProcOutput)
{
    int result = 0;
    for (TouchPanel &panel : gTouchpanelObj->panels) {
        if (panel.chip.cfg.name && offers(panel, &TouchChipOps::printReg, "OpChipPrintReg"))
            result = panel.ready ? panel.ops->printReg(panel.chip) : -1;
    }
    return result;
}

int TOUCHPANEL_procWrite(CommandLine line)
{
    switch (line.option()) {
    case 'c':
    case 'C':
        gTouchpanelObj->shared.pointDebug = false;
        ZEL_INFO("touchpanel print point debug is close.");
        break;
    case 'o':
    case 'O':
        gTouchpanelObj->shared.pointDebug = true;
        ZEL_INFO("touchpanel print point debug is open.");
        break;
    default:
        for (const char *text : kHelp)
            ZEL_INFO("%s", text);
    }
    return 0;
}

constexpr ProcOps gTouchpanelProcOps{.read = TOUCHPANEL_procRead, .write = TOUCHPANEL_procWrite};
constexpr DeviceOps gTouchpanelCdevOps{.ioctl = [](DeviceFile, u32, UserPtr) { return 0; }};

enum class Upgrade { Begins, GoesOn, Ends };

// A step for which a running chip has no operation counts as done.
int upgradeStep(u32 chipId, Upgrade step, auto TouchChipOps::*operation, const char *label, auto argument,
                Site site = {})
{
    const auto touch = gTouchpanelObj.use();
    if (!touch || chipId >= ZEL_TOUCH_CHIP_COUNT || !touch->panels[chipId].ready)
        return -1;
    TouchPanel &panel = touch->panels[chipId];
    if (!offers(panel, operation, label, site))
        return 0;

    const Lock lock(touch->shared.mutex);
    if ((panel.ops->*operation)(panel.chip, argument) != 0)
        return -1;
    if (step != Upgrade::GoesOn)
        panel.upgrading = step == Upgrade::Begins;
    if (step == Upgrade::Begins)
        panel.chip.work.queue();  // to lift a pen that is down: no interrupt will tell of its release
    return 0;
}

void takeEntries(TouchpanelModule &touch, std::span<const ZEL_TouchpanelCfg> entries, Site site = {})
{
    const auto isEnd = [](const ZEL_TouchpanelCfg &entry) { return entry.chipId == ZEL_TOUCH_CHIP_END; };
    for (const ZEL_TouchpanelCfg &entry : untilEndMark(entries, isEnd)) {
        if (entry.chipId >= ZEL_TOUCH_CHIP_COUNT) {
            ZEL_ERROR_AT(site, "touchpanelId %u too large !", entry.chipId);
            continue;
        }
        TouchPanel &panel = touch.panels[entry.chipId];
        panel.ops = gTouchChips.find(entry.chipId);
        panel.chip.cfg = entry;
        std::span(panel.chip.cfg.phys).back() = '\0';
    }
}

}  // namespace

int ZEL_upgradeTouchBegin(u32 chipId, u32 argument)
{
    return upgradeStep(chipId, Upgrade::Begins, &TouchChipOps::upBegin, "OpChipUpBegin", argument);
}

int ZEL_upgradeTouchEnd(u32 chipId, u32 argument)
{
    return upgradeStep(chipId, Upgrade::Ends, &TouchChipOps::upEnd, "OpChipUpEnd", argument);
}

int ZEL_upgradeTouchRead(u8 *buffer, u32 length, u32 chipId)
{
    if (!buffer)
        return ZEL_FAIL("buf IS NULL");
    return upgradeStep(chipId, Upgrade::GoesOn, &TouchChipOps::upRead, "OpChipUpRead", MutableBytes(buffer, length));
}

int ZEL_upgradeTouchWrite(const u8 *buffer, u32 length, u32 chipId)
{
    if (!buffer)
        return ZEL_FAIL("buf IS NULL");
    return upgradeStep(chipId, Upgrade::GoesOn, &TouchChipOps::upWrite, "OpChipUpWrite", Bytes(buffer, length));
}

int ZEL_touchpanelRegister(u32 chipId, const TouchChipOps &ops)
{
    return gTouchChips.add(chipId, &ops) ? 0 : ZEL_FAIL("touchpanelId %u too large !", chipId);
}

int ZEL_touchpanelInit()
{
    ZEL_miscGetCbParams().OpTouch_getVersion = ZEL_getTouchVersion;
    const auto entries = cfgEntries<ZEL_TouchpanelCfg>(ModuleId::Touchpanel);
    if (entries.empty()) {
        ZEL_WARN("Get touchpanel cfg failed!");
        return 0;
    }

    auto touch = gTouchpanelObj.start();
    takeEntries(*touch, entries);
    if (!touch->shared.mutex.create())
        return ZEL_FAIL("Create touchpanel mutex failed !");
    if (!touch->device.create("zelTouchpanel", gTouchpanelCdevOps))
        return ZEL_FAIL("Create cdev failed !");
    if (!touch->proc.add(ZEL_drvGetProcHandle(), "zelTouchpanel", gTouchpanelProcOps))
        return ZEL_FAIL("Touchpanel proc init failed !");

    for (TouchPanel &panel : touch->panels) {
        if (panel.chip.cfg.name && panel.ops)
            TOUCHPANEL_chipInit(panel, touch->shared);
    }
    return touch.commit();
}

int ZEL_touchpanelExit()
{
    gTouchpanelObj.reset();
    return 0;
}

}  // namespace zel
