// One touch panel: starts and stops its chip, reports its touches and resets it when it stops answering.
#include "mcu/touch/touch_panel.h"

#include "lib/log.h"
#include "lib/text.h"

namespace zel {
namespace {

// A short tap is followed closely, and a finger that stays costs little.
constexpr u32 kFastPolls = 9;
constexpr u32 kFastPollMs = 1;
constexpr u32 kSlowPollMs = 50;

constexpr u32 kStateCheckPeriodMs = 1000;

bool isPolled(const TouchPanel &panel) { return panel.chip.cfg.interruptMode == 0; }
bool reportsPoints(const TouchPanel &panel) { return panel.chip.cfg.reportMode == ZEL_TOUCH_REPORT_SINGLE; }

// ---- Reporting ----

void reportPosition(input_dev *input, s32 x, s32 y, s32 pressure)
{
    ZEL_inputReportAbs(input, ZEL_INPUT_ABS_X, x);
    ZEL_inputReportAbs(input, ZEL_INPUT_ABS_Y, y);
    ZEL_inputReportAbs(input, ZEL_INPUT_ABS_PRESSURE, pressure);
}

void reportPress(input_dev *input, const TouchPoint &point)
{
    ZEL_inputReportKey(input, ZEL_INPUT_BTN_TOUCH, true);
    reportPosition(input, -1, -1, -1);  // or the input core would drop a position that repeats the last
    reportPosition(input, point.x, point.y, point.pressure);
    ZEL_inputSync(input);
    ZEL_VERBOSE("point(%4d,%4d), pressure (%4u)", point.x, point.y, point.pressure);
}

void liftPen(TouchPanel &panel)
{
    if (reportsPoints(panel)) {
        ZEL_inputReportKey(panel.input.get(), ZEL_INPUT_BTN_TOUCH, false);
        ZEL_inputReportAbs(panel.input.get(), ZEL_INPUT_ABS_PRESSURE, 0);
    }
    ZEL_inputSync(panel.input.get());
    panel.penDown = false;
    panel.shared->pressCount = 0;
}

// False for a press that follows the last too soon.
bool lowerPen(TouchPanel &panel, Site site)
{
    const u32 now = JOQ_getCurTimeInMsec();
    const u32 interval = now - panel.lastPressMs;
    const u32 minimum = panel.chip.cfg.minClickInterval;
    if (now > panel.lastPressMs && interval < minimum) {
        ZEL_WARN_AT(site, "touch is too frequency, interval:%d minClickInterval:%u", interval, minimum);
        return false;
    }

    panel.lastPressMs = now;
    if (reportsPoints(panel))
        reportPress(panel.input.get(), panel.chip.points[0]);
    panel.penDown = true;
    return true;
}

// Only the first position of a press is reported. False when the reading failed or was dropped.
bool followPen(TouchPanel &panel, Site site = {})
{
    TouchpanelChipObj &chip = panel.chip;
    if (isPolled(panel) && panel.ops->getStatus(chip) == 0) {
        liftPen(panel);
        return true;
    }
    if (panel.ops->getCoordinate(chip) != 0)
        return false;

    if (chip.validPoints == 0) {
        if (panel.penDown && (!isPolled(panel) || panel.ops->getStatus(chip) == 0))
            liftPen(panel);
        return true;
    }
    if (!panel.penDown && !lowerPen(panel, site))
        return false;
    ++panel.shared->pressCount;
    return true;
}

void TOUCHPANEL_KWorkqueCallBack(TouchPanel &panel)
{
    const Lock lock(panel.shared->mutex);
    if (!panel.ready || panel.upgrading) {
        if (panel.penDown)
            liftPen(panel);  // the real release will not be seen
    } else if (followPen(panel) && panel.shared->pointDebug) {
        const TouchPoint &point = panel.chip.points[0];
        ZEL_INFO("x=%d y=%d press=%d pen %s ", point.x, point.y, point.pressure, panel.penDown ? "down" : "up");
    }

    if (panel.penDown && isPolled(panel))
        panel.chip.work.queueAfter(panel.shared->pressCount <= kFastPolls ? kFastPollMs : kSlowPollMs);
    else
        panel.ops->clearInterrupt(panel.chip.cfg.interruptGpio);
}

// ---- The state check ----

void checkState(TouchPanel &panel)
{
    const Lock lock(panel.shared->mutex);
    if (!panel.upgrading && panel.ops->statecheck(panel.chip) != 0)
        panel.ops->reset(panel.chip);
}

void TOUCHPANEL_stateCheckThead(TouchPanel &panel)
{
    while (!JOQ_thrShouldStop()) {
        checkState(panel);
        JOQ_msleep(kStateCheckPeriodMs);
    }
}

// ---- Starting and stopping ----

int TOUCHPANEL_inputInit(TouchPanel &panel)
{
    const ZEL_TouchpanelCfg &cfg = panel.chip.cfg;
    const std::string_view name = cfg.name;
    if (!panel.inputName.allocate(name.size() + 1))
        return -1;
    storeText(panel.inputName.span(), name);

    // The input core refuses a device that sends absolute events and has no axes.
    const u32 eventBits = reportsPoints(panel) ? cfg.eventBits : cfg.eventBits & ~(1U << ZEL_INPUT_EV_ABS);
    const ZelInputDescription description{panel.inputName.data(), cfg.phys, cfg.inputBusType, eventBits, cfg.keyBits};
    input_dev *input = ZEL_inputAllocate(&description);
    if (!input)
        return ZEL_FAIL("input allocate device error");

    if (reportsPoints(panel)) {
        ZEL_inputAddAxis(input, ZEL_INPUT_ABS_X, static_cast<s32>(cfg.maxX));
        ZEL_inputAddAxis(input, ZEL_INPUT_ABS_Y, static_cast<s32>(cfg.maxY));
        ZEL_inputAddAxis(input, ZEL_INPUT_ABS_PRESSURE, static_cast<s32>(cfg.maxPressure));
    }
    if (ZEL_inputRegister(input) != 0) {
        ZEL_inputFree(input);
        return ZEL_FAIL("Fail to register input device");
    }
    panel.input.adopt(input);
    return 0;
}

int start(TouchPanel &panel, Site site = {})
{
    TouchpanelChipObj &chip = panel.chip;
    const TouchChipOps &ops = *panel.ops;

    panel.initialised = ops.init(chip) == 0;
    if (!panel.initialised)
        return ZEL_FAIL_AT(site, "Touchpanel Chip %s init Fail", chip.cfg.name);
    if (TOUCHPANEL_inputInit(panel) != 0)
        return ZEL_FAIL_AT(site, "Fail to init touchpanelObj[%d] input!", chip.cfg.chipId);
    if (!chip.work.create(callback<TOUCHPANEL_KWorkqueCallBack>(panel), JOQ_WORK_URGENT))
        return ZEL_FAIL_AT(site, "Fail to create Touchpanel kWorkque!");
    if (!chip.spinlock.create())
        return ZEL_FAIL_AT(site, " Create spinlock error !");

    panel.enabled = ops.enable(chip) == 0;
    if (!panel.enabled)
        return ZEL_FAIL_AT(site, "Touchpanel Chip %s enable Fail", chip.cfg.name);
    if (ops.statecheck && ops.reset &&
        !panel.stateCheck.start("touchCheck", callback<TOUCHPANEL_stateCheckThead>(panel)))
        return ZEL_FAIL_AT(site, "Fail to create touchpanel ft5x0x check thread!");
    return 0;
}

// Undoes as much of start() as was done.
void TOUCHPANEL_chipDeinit(TouchPanel &panel)
{
    TouchpanelChipObj &chip = panel.chip;
    panel.ready = false;
    panel.stateCheck.release();
    if (std::exchange(panel.enabled, false) && panel.ops->disable(chip) != 0)
        ZEL_ERROR("Touchpanel Chip %s disable Fail", chip.cfg.name);
    chip.work.release();
    chip.spinlock.release();
    panel.input.release();
    panel.inputName.release();
    if (std::exchange(panel.initialised, false) && panel.ops->exit(chip) != 0)
        ZEL_ERROR("Touchpanel Chip %s exit Fail", chip.cfg.name);
}

}  // namespace

TouchPanel::~TouchPanel() { TOUCHPANEL_chipDeinit(*this); }

void TOUCHPANEL_chipInit(TouchPanel &panel, TouchShared &shared)
{
    panel.shared = &shared;
    if (start(panel) != 0) {
        TOUCHPANEL_chipDeinit(panel);
        return;
    }
    panel.ready = true;
    ZEL_INFO("Touchpanel Chip %s is ready", panel.chip.cfg.name);
}

}  // namespace zel
