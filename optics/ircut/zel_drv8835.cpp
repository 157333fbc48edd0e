// A filter behind a DRV8835 dual H-bridge. With an IR-ctl pin the bridge half-steps a motor; without one, each of its
// four inputs throws a latching filter.
#include <algorithm>

#include "optics/ircut/filter_motor.h"
#include "optics/ircut/zel_ircut.h"

namespace zel {
namespace {

using enum StepDirection;

// Each move request goes through goTo or jog, and both split on latching(). A stepper is powered
// up, homed on detector 0 or jogged, and powered down again; the mode is stored in the motor
// beforehand, because the edge handler reads it to choose the second leg of the move. A latching
// filter skips all of that: throwFilter looks at the mode it replaces and pulses one or two bridge
// inputs. Only the stepper paths update chipStatus.
constexpr u32 kTimeoutMs = 10'000;
constexpr u32 kPowerUpMs = 10;
constexpr s32 kJogSteps = 60;
// How far the filter retreats when it already stands on the detector; a reversed mount takes the
// 400 below instead.
constexpr s32 kBackOffSteps = 100;
constexpr s32 kReversedBackOffSteps = 400;
constexpr u32 kPulseMs = 300;

// The edge callback set up in openStepper is bound to this object, so it has to stay at one
// address until the motor is closed.
struct Drv8835 {
    explicit Drv8835(const ZEL_IrcutCfg &cfg) : motor(cfg, Stepper::Sequence::HalfSteps, kTimeoutMs) {}

    [[nodiscard]] bool latching() const { return motor.cfg.irCtlGpio == VEM_GPIO_NONE; }
    // Exactly 1 counts as reversed; any other value in the record means the normal mount.
    [[nodiscard]] bool reversed() const { return motor.cfg.reversed == 1; }

    FilterMotor motor;
    // Stays NEVER_MOVED on a latching filter, since noteOutcome is called for homing and jogging
    // only.
    s32 chipStatus = ZEL_IRCUT_STATUS_NEVER_MOVED;
};

// ---- A latching filter ----

enum Input : u32 { kToDay, kToNight, kOutOfFog, kToFog };

// The enum value is also the index into the bridge pins, so kToDay is bridgeGpios[0] and kToFog is
// bridgeGpios[3]. An input that is not present is passed over without an error.
void pulse(FilterMotor &motor, Input input)
{
    if (const Pin &pin = motor.stepper.pins()[input]; pin.present())
        pin.pulse(1, kPulseMs);
}

void openLatching(FilterMotor &motor)
{
    for (u32 i = 0; i < Stepper::kPinCount; ++i) {
        const Gpio gpio(motor.cfg.bridgeGpios[i]);
        if (!gpio.present())
            continue;
        // A pin that somebody else holds is driven all the same.
        static_cast<void>(motor.stepper.pins()[i].claimOutput(gpio, kBridgePinAttribute));
        // Every fitted input is low before the first pulse below, so that pulse raises one input
        // alone.
        gpio.set(0);
    }
    pulse(motor, kOutOfFog);
    pulse(motor, kToDay);
}

// The defog filter goes in from the night position only, and has to come out before the day filter goes in.
int throwFilter(FilterMotor &motor, FilterMode mode)
{
    // The exchange stores the new mode and yields the old one, which decides whether a second
    // throw is needed. Fog to Day pulses kOutOfFog, then kToDay; Day to Fog pulses kToNight, then
    // kToFog; Night to Fog pulses kToFog alone.
    const FilterMode before = motor.mode.exchange(mode);
    if (mode == FilterMode::Day) {
        if (before == FilterMode::Fog)
            pulse(motor, kOutOfFog);
        pulse(motor, kToDay);
    } else if (mode == FilterMode::Night) {
        pulse(motor, kToNight);
    } else if (mode == FilterMode::Fog) {
        if (before == FilterMode::Day)
            pulse(motor, kToNight);
        pulse(motor, kToFog);
    }
    return 0;
}

// ---- A stepper motor ----

void drv8835_gpio2Isr(Drv8835 &chip)
{
    // Zero adds 0 steps and so ends on the edge itself. Day runs Backward on either mount, while
    // Night and Fog swap direction when reversed: 200 nightSteps go Forward normally and Backward
    // on a reversed mount.
    FilterMotor &motor = chip.motor;
    switch (motor.mode) {
    case FilterMode::Day:
        return motor.continueFromEdge("RUN_DAY!", motor.cfg.daySteps, Backward);
    case FilterMode::Night:
        return motor.continueFromEdge("RUN_NIGHT!", motor.cfg.nightSteps, chip.reversed() ? Backward : Forward);
    case FilterMode::Fog:
        return motor.continueFromEdge("RUN_FOG!", motor.cfg.fogSteps, chip.reversed() ? Forward : Backward);
    case FilterMode::Zero:
        return motor.continueFromEdge("RUN_ZERO!", 0, Backward);
    // An edge met while jogging, in mode Cw or Ccw, ends up here and adds no second leg.
    default:
        ZEL_INFO("Error gpio isr!");
    }
}

int openStepper(Drv8835 &chip)
{
    FilterMotor &motor = chip.motor;
    if (!motor.claimBridge())
        return -1;
    // Half-stepping needs all four inputs, whereas a latching filter can do without some of them.
    if (!std::ranges::all_of(motor.stepper.pins(), &Pin::present))
        return ZEL_FAIL("Fail to init gpio!");
    motor.stepper.park(0);
    if (!FilterMotor::claim(motor.irCtl, motor.cfg.irCtlGpio, VEM_GPIO_OUTPUT))
        return -1;
    // The bridge stays off from here until powerUp raises this pin for a move.
    if (!motor.irCtl.set(0))
        return ZEL_FAIL("Fail to disable irctl!");
    return motor.start(callback<drv8835_gpio2Isr>(chip)) ? 0 : -1;
}

void powerUp(const FilterMotor &motor)
{
    motor.irCtl.set(1);
    JOQ_msleep(kPowerUpMs);
}

// irCtl drops first, so that the inputs are raised on a bridge that is already off.
void powerDown(const FilterMotor &motor)
{
    motor.irCtl.set(0);
    motor.stepper.park(1);
}

// A move that was cut short stays under way for whoever asks.
int noteOutcome(Drv8835 &chip, int result)
{
    // Every nonzero result counts as cut short, whatever its cause. The result is handed through,
    // so the call can wrap a motor move.
    chip.chipStatus = result == 0 ? ZEL_IRCUT_STATUS_ARRIVED : ZEL_IRCUT_STATUS_UNDER_WAY;
    return result;
}

// The edge is always met from the same side, so a filter that stands on the detector backs off first.
int homePowered(Drv8835 &chip)
{
    FilterMotor &motor = chip.motor;
    const std::optional<u32> level = motor.detectorLevel(0);
    if (!level)
        return -1;
    // Level 0 means that the filter is on the detector, where no falling edge can come until it
    // has left. With level 0 on a reversed mount it runs 400 steps away, then homes back onto the
    // edge.
    if (*level == 0) {
        const s32 steps = chip.reversed() ? kReversedBackOffSteps : kBackOffSteps;
        motor.stepper.runBusy({steps, opposite(motor.homingDirection())}, motor.periodUs());
    }
    const int error = noteOutcome(chip, motor.home(0, VEM_TRIGGER_FALLING, motor.homingDirection()));
    return error == 0 ? 0 : failZeroTimeout(error);
}

// homePowered has early returns, so the power is switched out here, where each powerUp is sure to
// meet its powerDown. A missing detector is refused before any power goes on.
int drv8835_runInit(Drv8835 &chip)
{
    if (!chip.motor.detectors[0].pin.present())
        return failWithoutZeroDetector();
    powerUp(chip.motor);
    const int result = homePowered(chip);
    powerDown(chip.motor);
    return result;
}

int goTo(Drv8835 &chip, FilterMode mode, Site site = {})
{
    if (chip.latching())
        return throwFilter(chip.motor, mode);
    // Has to precede the homing, during which the edge handler reads it.
    chip.motor.mode = mode;
    return drv8835_runInit(chip) == 0 ? 0 : ZEL_FAIL_AT(site, "IRcut drv8835_runInit wrong!");
}

int jog(Drv8835 &chip, FilterMode mode)
{
    FilterMotor &motor = chip.motor;
    // The motor's jog gets only a step count, so this stored mode is what tells Cw from Ccw.
    motor.mode = mode;
    if (chip.latching())
        return 0;

    powerUp(motor);
    const int result = noteOutcome(chip, motor.jog(kJogSteps));
    for (u32 i = 0; i < FilterMotor::kDetectorCount; ++i) {
        if (motor.detectors[i].pin.present())
            motor.logDetector(i);
    }
    powerDown(motor);
    return result;
}

// ---- The operations ----

int drv8835_open(const IrcutOps &, const ZEL_IrcutCfg &cfg, DriverState &handle)
{
    auto *chip = handle.create<Drv8835>(cfg);
    if (!chip)
        return ZEL_FAIL("Fail to malloc memory!");
    if (!chip->latching())
        return openStepper(*chip);
    openLatching(chip->motor);
    return 0;
}

int drv8835_close(Drv8835 &chip, u32) { return chip.motor.close(); }

int drv8835_runDay(Drv8835 &chip) { return goTo(chip, FilterMode::Day); }
int drv8835_runNight(Drv8835 &chip) { return goTo(chip, FilterMode::Night); }
int drv8835_runFog(Drv8835 &chip) { return goTo(chip, FilterMode::Fog); }
// A latching filter has no zero position to look for, so the request succeeds without a move.
int drv8835_runZero(Drv8835 &chip) { return chip.latching() ? 0 : goTo(chip, FilterMode::Zero); }
int drv8835_runCw(Drv8835 &chip) { return chip.latching() ? 0 : jog(chip, FilterMode::Cw); }
int drv8835_runCcw(Drv8835 &chip) { return jog(chip, FilterMode::Ccw); }

int drv8835_getChipStatus(Drv8835 &chip, s32 &status)
{
    status = chip.chipStatus;
    return 0;
}

// getStatus is left null, which marks it as something this chip cannot do.
constexpr IrcutPrivOps kOps{
    .open = drv8835_open,
    .close = onState<drv8835_close>,
    .runDay = onState<drv8835_runDay>,
    .runNight = onState<drv8835_runNight>,
    .runFog = onState<drv8835_runFog>,
    .runZero = onState<drv8835_runZero>,
    .runCw = onState<drv8835_runCw>,
    .runCcw = onState<drv8835_runCcw>,
    .getChipStatus = onState<drv8835_getChipStatus>,
};

}  // namespace

int ZEL_drv8835Init() { return registerIrcutDriver({ZEL_IRCUT_DRV8835}, kOps); }

int ZEL_drv8835Exit() { return 0; }

}  // namespace zel
