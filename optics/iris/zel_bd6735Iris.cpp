// An iris on a stepper motor behind a BD6735. It has no detector: a move to either end overruns, and so finds its
// place.
#include <algorithm>
#include <utility>

#include "optics/iris/zel_iris.h"
#include "optics/motor/stepper.h"

namespace zel {
namespace {

using enum StepDirection;

constexpr u32 kStepUs = 20'000;
constexpr u32 kTimeoutMs = 5000;
constexpr u32 kPowerUpMs = 10;
constexpr u32 kSenseMs = 50;
constexpr s32 kOverrunSteps = 2;

struct StepperIris {
    ZEL_IrisTravelCfg travel;
    s16 position = 0;  // in steps from the closed end; Forward opens
    Pin enable;
    Stepper stepper{Stepper::Sequence::FullSteps};
};

struct Plan {
    StepperMove move;
    s16 position;  // afterwards
};

// A positive distance closes.
constexpr StepperMove closeBy(s32 distance)
{
    return distance > 0 ? StepperMove{distance, Backward} : StepperMove{-distance, Forward};
}

// Empty for a value that means no position.
std::optional<Plan> planFor(const StepperIris &iris, s32 value)
{
    const auto [steps, closedValue, openValue] = iris.travel;
    if (openValue == 0) {
        if (!std::in_range<s32>(-s64{value}))
            return std::nullopt;
        return Plan{closeBy(value), iris.position};
    }
    if (value == openValue)
        return Plan{{steps + kOverrunSteps, Forward}, steps};
    if (value == closedValue)
        return Plan{{steps + kOverrunSteps, Backward}, 0};

    // The closed value scales the target and does not shift it. Applications may rely on that.
    const s64 product = s64{value} * steps;
    if (openValue == closedValue || !std::in_range<s32>(product) || !std::in_range<s32>(-product))
        return std::nullopt;
    const s32 target = static_cast<s32>(product) / (openValue - closedValue);
    if (!std::in_range<s16>(target))
        return std::nullopt;
    return Plan{closeBy(iris.position - target), static_cast<s16>(target)};
}

// Where a move that was cut short has left the iris, which cannot pass its ends.
s16 positionReached(const StepperIris &iris, StepperMove move)
{
    const s32 done = move.steps - iris.stepper.remainingSteps();
    const s32 position = iris.position + (move.direction == Forward ? done : -done);
    return static_cast<s16>(std::max(0, std::min<s32>(position, iris.travel.steps)));
}

int bd6735_irisAdjust(StepperIris &iris, s32 value)
{
    const std::optional<Plan> plan = planFor(iris, value);
    if (!plan)
        return ZEL_FAIL("The iris value %d is out of range !", value);

    iris.enable.setIfPresent(1);
    JOQ_msleep(kPowerUpMs);
    iris.stepper.plan(plan->move);
    const bool arrived = iris.stepper.run(kStepUs, kTimeoutMs) == 0;
    if (iris.enable.present())
        iris.enable.set(0);
    else
        iris.stepper.park(1);

    iris.position = arrived ? plan->position : positionReached(iris, plan->move);
    return arrived ? 0 : ZEL_FAIL("bd6735_irisAdjust: time out!");
}

// ---- Finding out what is plugged in ----

// With both drives off, gpioCtl feeds the connector and the two status pins show where its level comes out.
std::optional<u32> sense(const ZEL_IrisCheckCfg &cfg, IrisConnector &pins, Site site = {})
{
    if (!IrisConnector::claim(pins.gpioSta, "gpioSta", cfg.gpioSta, VEM_GPIO_INPUT, site) ||
        !IrisConnector::claim(pins.gpioSta1, "gpioSta1", cfg.gpioSta1, VEM_GPIO_INPUT, site))
        return std::nullopt;

    const std::optional<u32> sta = pins.gpioSta.level();
    if (sta && !pins.gpioSta1.present())
        return *sta ? ZEL_IRIS_DEVTYPE_PWM : ZEL_IRIS_DEVTYPE_BD6735;
    const std::optional<u32> sta1 = pins.gpioSta1.level();
    if (!sta || !sta1)
        return std::nullopt;
    if (*sta == *sta1)
        return ZEL_IRIS_STATE_ZEL_LEN;
    return *sta ? ZEL_IRIS_DEVTYPE_BD6735 : ZEL_IRIS_DEVTYPE_PWM;
}

// The class also checks a device whose stepper it has not opened.
int bd6735_irisChk(const DriverState &handle, const ZEL_IrisCfg &cfg, IrisConnector &pins, u32 &state)
{
    if (pins.route(cfg.check, ZEL_IRIS_STATE_ZEL_LEN) != 0)
        return -1;
    JOQ_msleep(kSenseMs);
    if (!IrisConnector::claim(pins.gpioCtl, "gpioCtl", cfg.check.gpioCtl, VEM_GPIO_OUTPUT))
        return -1;
    pins.gpioCtl.set(1);
    JOQ_msleep(kSenseMs);
    const std::optional<u32> found = sense(cfg.check, pins);
    pins.gpioCtl.set(0);
    if (!found || pins.route(cfg.check, *found) != 0)
        return -1;

    state = *found;
    if (state == ZEL_IRIS_DEVTYPE_BD6735 && handle) {
        auto &iris = handle.as<StepperIris>();
        if (iris.travel.openValue != 0)
            bd6735_irisAdjust(iris, iris.travel.openValue);
    }
    return 0;
}

int bd6735_irisSwitch(const ZEL_IrisCfg &cfg, IrisConnector &connector)
{
    return cfg.devType == ZEL_IRIS_DEV_PWM_OR_BD6735 ? connector.route(cfg.check, ZEL_IRIS_DEVTYPE_BD6735) : 0;
}

// ---- Opening and closing ----

bool claimPins(StepperIris &iris, u32 devType, const ZEL_IrisStepperCfg &cfg)
{
    for (u32 i = 0; i <= Stepper::kPinCount; ++i) {
        const bool isPhase = i < Stepper::kPinCount;
        Pin &pin = isPhase ? iris.stepper.pins()[i] : iris.enable;
        const Gpio gpio(isPhase ? cfg.phaseGpios[i] : cfg.enableGpio);
        if (gpio.present() && !pin.claimOutput(gpio)) {
            ZEL_ERROR("Iris %d %d get gpio %u failed!", devType, i, gpio.word());
            return false;
        }
        pin.setIfPresent(1);
    }
    return true;
}

int bd6735_open(const ZEL_IrisCfg &entry, DriverState &handle)
{
    const bool dual = entry.devType == ZEL_IRIS_DEV_PWM_OR_BD6735;
    const ZEL_IrisStepperCfg &cfg = dual ? entry.dual.stepper : entry.stepper;

    auto *iris = handle.create<StepperIris>(dual ? entry.dual.travel : ZEL_IrisTravelCfg{});
    if (!iris)
        return ZEL_FAIL("pObj mem calloc failed !");
    if (!iris->stepper.createWait())
        return ZEL_FAIL("!");
    if (!claimPins(*iris, entry.devType, cfg))
        return ZEL_FAIL("Fail to init gpio!");
    return iris->stepper.createTimer(cfg.timerId) && iris->stepper.useBankRegister(cfg.pinsPerBank) ? 0 : -1;
}

int bd6735_close(StepperIris &iris)
{
    const bool released = iris.stepper.release();
    return iris.enable.release() && released ? 0 : -1;
}

constexpr IrisOps kOps{
    .OpIrisChk = bd6735_irisChk,
    .OpAdjust = onState<bd6735_irisAdjust>,
    .OpSelect = bd6735_irisSwitch,
    .OpOpen = bd6735_open,
    .OpClose = onState<bd6735_close>,
};

}  // namespace

int ZEL_irisbd6735Init() { return registerIrisDriver(ZEL_IRIS_DEV_BD6735, kOps); }

int ZEL_irisbd6735Exit() { return 0; }

}  // namespace zel
