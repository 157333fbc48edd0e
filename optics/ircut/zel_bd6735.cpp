// A filter on a stepper motor behind a BD6735, in full steps. IR_DET0 marks night and zero, and IR_DET1 day.
#include "optics/ircut/filter_motor.h"
#include "optics/ircut/zel_ircut.h"

namespace zel {
namespace {

using enum StepDirection;

constexpr u32 kTimeoutMs = 5000;
constexpr u32 kPowerUpMs = 10;
constexpr s32 kJogSteps = 20;
constexpr u32 kNightDetector = 0;
constexpr u32 kDayDetector = 1;

void bd6735_gpio2Isr(FilterMotor &motor)
{
    switch (motor.mode) {
    case FilterMode::Day:
        return motor.continueFromEdge("IR_DET1!", motor.cfg.daySteps, Forward);
    case FilterMode::Night:
        return motor.continueFromEdge("IR_DET0!", motor.cfg.nightSteps, Backward);
    case FilterMode::Zero:
        return motor.stopAtEdge();
    default:
        ZEL_INFO("Error gpio isr! ");
    }
}

// ---- Power. IR-ctl is active low here, and lights the detectors. ----

void powerUpBridge(const FilterMotor &motor)
{
    JOQ_msleep(kPowerUpMs);
    motor.enable.setIfPresent(1);
    motor.control.setIfPresent(0);
    JOQ_msleep(kPowerUpMs);
}

void powerDown(const FilterMotor &motor)
{
    motor.irCtl.setIfPresent(1);
    if (motor.enable.present())
        motor.enable.set(0);
    else
        motor.stepper.park(0);
}

int powered(FilterMotor &motor, FilterMode mode, auto move)
{
    motor.mode = mode;
    motor.irCtl.setIfPresent(0);
    powerUpBridge(motor);
    const int result = move();
    powerDown(motor);
    return result;
}

// ---- Moves ----

bool has(const FilterMotor &motor, u32 detector) { return motor.detectors[detector].pin.present(); }

// A detector's level tells on which side of its edge the filter stands.
int seekEdge(FilterMotor &motor, u32 detector, u32 level, StepDirection whileLow, Site site = {})
{
    if (level == 0)
        return motor.home(detector, VEM_TRIGGER_RISING, whileLow, site);
    return motor.home(detector, VEM_TRIGGER_FALLING, opposite(whileLow), site);
}

int seekZero(FilterMotor &motor)
{
    const std::optional<u32> level = motor.detectorLevel(kNightDetector);
    if (!level)
        return -1;
    const int error = seekEdge(motor, kNightDetector, *level, motor.homingDirection());
    return error == 0 ? 0 : failZeroTimeout(error);
}

int seekNight(FilterMotor &motor)
{
    const std::optional<u32> level = motor.detectorLevel(kNightDetector);
    if (!level)
        return -1;
    ZEL_INFO("bd6735_runNight: IR_DET0 = %u ", *level);
    if (seekEdge(motor, kNightDetector, *level, motor.homingDirection()) != 0)
        return ZEL_FAIL("bd6735_runNight: time out!");
    return 0;
}

int failDayTimeout(Site site = {}) { return ZEL_FAIL_AT(site, "IRCut_runDay: time out!"); }

int seekDay(FilterMotor &motor)
{
    const std::optional<u32> level = motor.detectorLevel(kDayDetector);
    if (!level)
        return -1;
    ZEL_INFO("IRCut_runDay: IR_DET1 = %u ", *level);
    return seekEdge(motor, kDayDetector, *level, Backward) == 0 ? 0 : failDayTimeout();
}

int jogAndReport(FilterMotor &motor)
{
    constexpr std::array<const char *, FilterMotor::kDetectorCount> kAbsent{" Not use IR_DET0!", " Not use IR_DET1 "};

    const int result = motor.jog(kJogSteps);
    for (u32 i = 0; i < FilterMotor::kDetectorCount; ++i) {
        if (has(motor, i))
            motor.logDetector(i);
        else
            ZEL_INFO("%s", kAbsent[i]);
    }
    return result;
}

// ---- The operations ----

int bd6735_runZero(FilterMotor &motor)
{
    if (!has(motor, kNightDetector))
        return failWithoutZeroDetector();
    return powered(motor, FilterMode::Zero, [&] { return seekZero(motor); });
}

int bd6735_runNight(FilterMotor &motor)
{
    if (!has(motor, kNightDetector))
        return ZEL_FAIL("IRcut run_night must use IR_DET0! ");
    return powered(motor, FilterMode::Night, [&] { return seekNight(motor); });
}

// Counts the steps from zero, with the detectors dark.
int runDayBlind(FilterMotor &motor)
{
    ZEL_BARE_WARN("IRcut run_day have no IR_DET1!");
    if (bd6735_runZero(motor) != 0)
        return ZEL_FAIL("IRcut run_zero wrong!");

    motor.mode = FilterMode::Day;
    ZEL_INFO("bd6735_runDay: motorSteps = [%d]", motor.cfg.daySteps);
    powerUpBridge(motor);
    const int error = motor.run({static_cast<s32>(motor.cfg.daySteps), Forward});
    powerDown(motor);
    return error == 0 ? 0 : failDayTimeout();
}

int bd6735_runDay(FilterMotor &motor)
{
    if (!has(motor, kDayDetector))
        return runDayBlind(motor);
    return powered(motor, FilterMode::Day, [&] { return seekDay(motor); });
}

int bd6735_runCw(FilterMotor &motor)
{
    return powered(motor, FilterMode::Cw, [&] { return jogAndReport(motor); });
}

int bd6735_runCcw(FilterMotor &motor)
{
    return powered(motor, FilterMode::Ccw, [&] { return jogAndReport(motor); });
}

int bd6735_getChipStatus(FilterMotor &, s32 &status)
{
    status = ZEL_IRCUT_STATUS_ARRIVED;
    return 0;
}

int bd6735_open(const IrcutOps &, const ZEL_IrcutCfg &cfg, DriverState &handle)
{
    auto *motor = handle.create<FilterMotor>(cfg, Stepper::Sequence::FullSteps, kTimeoutMs);
    if (!motor)
        return ZEL_FAIL("Fail to malloc memory!");

    const bool ready = motor->claimBridge() && FilterMotor::claim(motor->enable, cfg.enableGpio, VEM_GPIO_OUTPUT) &&
                       FilterMotor::claim(motor->control, cfg.controlGpio, VEM_GPIO_OUTPUT) &&
                       FilterMotor::claim(motor->irCtl, cfg.irCtlGpio, VEM_GPIO_OUTPUT) &&
                       motor->start(callback<bd6735_gpio2Isr>(*motor)) &&
                       motor->stepper.useBankRegister(cfg.pinsPerBank);
    if (!ready)
        return -1;
    return motor->irCtl.setIfPresent(1) ? 0 : ZEL_FAIL("Fail to disable irctl!");
}

int bd6735_close(FilterMotor &motor, u32) { return motor.close(); }

constexpr IrcutPrivOps kOps{
    .open = bd6735_open,
    .close = onState<bd6735_close>,
    .runDay = onState<bd6735_runDay>,
    .runNight = onState<bd6735_runNight>,
    .runZero = onState<bd6735_runZero>,
    .runCw = onState<bd6735_runCw>,
    .runCcw = onState<bd6735_runCcw>,
    .getChipStatus = onState<bd6735_getChipStatus>,
};

}  // namespace

int ZEL_bd6735Init() { return registerIrcutDriver({ZEL_IRCUT_BD6735}, kOps); }

int ZEL_bd6735Exit() { return 0; }

}  // namespace zel
