// What the DRV8835 and BD6735 drivers share: a filter on a stepper motor, with up to two light barriers on its way.
#include "optics/ircut/filter_motor.h"

#include <algorithm>

namespace zel {
namespace {

// By speed index, in microseconds. A higher index gets the slowest.
constexpr std::array<u16, 4> timeoutVal{1000, 1500, 2000, 3000};
constexpr s32 kSearchSteps = 2000;

}  // namespace

bool FilterMotor::claim(Pin &pin, u16 gpio, u32 direction, Site site)
{
    if (gpio == VEM_GPIO_NONE || pin.claim(Gpio(gpio), direction, kBridgePinAttribute))
        return true;
    ZEL_ERROR_AT(site, "IRcut get gpio %u failed!", gpio);
    ZEL_ERROR_AT(site, "Fail to init gpio!");
    return false;
}

bool FilterMotor::claimBridge(Site site)
{
    if (!stepper.createWait()) {
        ZEL_ERROR_AT(site, "Fail to init kWait!");
        return false;
    }
    for (u32 i = 0; i < Stepper::kPinCount; ++i) {
        if (!claim(stepper.pins()[i], cfg.bridgeGpios[i], VEM_GPIO_OUTPUT, site))
            return false;
    }
    return true;
}

bool FilterMotor::start(Callback onDetector, Site site)
{
    for (u32 i = 0; i < kDetectorCount; ++i) {
        auto &[pin, interrupt] = detectors[i];
        if (!claim(pin, cfg.detectorGpios[i], VEM_GPIO_INPUT, site))
            return false;
        if (pin.present() && !interrupt.attach(Gpio(pin.word()), VEM_TRIGGER_BOTH, onDetector)) {
            ZEL_ERROR_AT(site, "Fail to init irq!");
            return false;
        }
    }
    return stepper.createTimer(cfg.timerId, site);
}

int FilterMotor::close()
{
    bool released = true;
    for (Detector &detector : detectors)
        released &= detector.interrupt.release();
    released &= stepper.release();
    for (Pin *pin : {&enable, &control, &irCtl, &detectors[0].pin, &detectors[1].pin})
        released &= pin->release();
    return released ? 0 : -1;
}

StepDirection FilterMotor::homingDirection() const
{
    return cfg.homingDirection & 1 ? StepDirection::Forward : StepDirection::Backward;
}

u32 FilterMotor::periodUs() const { return timeoutVal[std::min<u32>(cfg.speedIndex, timeoutVal.size() - 1)]; }

std::optional<u32> FilterMotor::detectorLevel(u32 index, Site site) const
{
    const std::optional<u32> level = detectors[index].pin.level();
    if (!level)
        ZEL_ERROR_AT(site, "Fail to read IR_DET%u!", index);
    return level;
}

void FilterMotor::logDetector(u32 index) const
{
    if (const std::optional<u32> level = detectorLevel(index))
        ZEL_INFO("IR_DET%u = [%u]", index, *level);
}

int FilterMotor::run(StepperMove move)
{
    stepper.plan(move);
    return stepper.run(periodUs(), timeoutMs_);
}

int FilterMotor::home(u32 detector, u32 trigger, StepDirection direction, Site site)
{
    const auto &[pin, interrupt] = detectors[detector];
    // Planned before the interrupt is on, so that an early edge is not overwritten.
    stepper.plan({kSearchSteps, direction});

    ZEL_INFO("enable gpio irq numIrq = [%d]", pin.pin());
    if (!interrupt.setTrigger(trigger))
        ZEL_ERROR_AT(site, "error for VEM_gpioChangeIntType!");
    if (!interrupt.enable())
        ZEL_BARE_ERROR("IRCut enable gpio interrupt error! ");

    const int result = stepper.run(periodUs(), timeoutMs_);

    ZEL_INFO("Disable gpio irq = [%d]", pin.pin());
    if (!interrupt.disable())
        ZEL_BARE_ERROR("IRcut disable gpio irq error !");
    return result;
}

int FilterMotor::jog(s32 steps)
{
    const bool clockwise = mode == FilterMode::Cw;
    if (run({steps, clockwise ? StepDirection::Forward : StepDirection::Backward}) == 0)
        return 0;
    if (clockwise)
        ZEL_BARE_ERROR("IRCut_runNight: time out!");
    else
        ZEL_BARE_ERROR("IRCut_runNight: timeout!");
    return -1;
}

void FilterMotor::continueFromEdge(const char *event, u32 steps, StepDirection direction)
{
    // The motor keeps stepping, and a console can take longer than a step: log last.
    const s32 left = stepper.plan({static_cast<s32>(steps), direction});
    ZEL_INFO("IRCut_gpio2Isr: %s", event);
    ZEL_INFO("IRCut_gpio2Isr: MotorSteps = [%d]", left);
}

int failWithoutZeroDetector(Site site) { return ZEL_FAIL_AT(site, "IRcut run_zero must usr IR_DET0! "); }

int failZeroTimeout(int error)
{
    ZEL_BARE_ERROR("IRCut_runZero: time out! [%d]", error);
    return -1;
}

}  // namespace zel
