// Extended LEDs whose colour is chosen by pins, whose brightness is set by a PWM channel, or both.
#include "board/ledex/led_soc.h"

#include "board/led/led_duty.h"
#include "lib/list.h"

namespace zel {
namespace {

constexpr u32 kFadeStepMs = 100;
constexpr u32 kBreathPerLevelMs = 200;  // a breath passes each level twice
constexpr u32 kFlickerMs = 1000;

auto pinsOf(const LedExState &led) { return atMost(led.cfg->gpio.pins, led.cfg->gpio.pinCount); }

void logNoRotation() { ZEL_INFO("The gpio way LED_RORATE is not come true!"); }

// ---- Pins and PWM ----

void showColour(const LedExState &led, u32 colour, Site site = {})
{
    if (led.cfg->kind >= ZEL_LED_KIND_ROTATING)
        return ZEL_ERROR_AT(site, "The LED type is not right!");
    const ZEL_LedGpioCfg &cfg = led.cfg->gpio;
    for (u32 i = 0; i < pinsOf(led).size(); ++i) {
        if (!Gpio(cfg.pins[i]).setActive((colour & cfg.colours[i]) != 0, cfg.activeLevel))
            return ZEL_ERROR_AT(site, "VEM_gpioSetLevel is fail!");
    }
}

void LED_socGpioSet(const LedExState &led, u32 colour) { showColour(led, led.lit ? colour : 0); }

void LED_pwmSet(const LedExState &led, u32 duty)
{
    const u32 frequency = led.cfg->way == ZEL_LED_SET_PWM ? led.cfg->pwm.frequency : led.cfg->gpio.frequency;
    if (!led.pwm.disable())
        ZEL_ERROR("Fail to disable PWM.");
    else if (!led.pwm.setFrequency(frequency))
        ZEL_ERROR("Fail to set freq%d", frequency);
    else if (!led.pwm.setDuty(duty))
        ZEL_ERROR("Fail to set dutyRation=%d", duty);
    else if (!led.pwm.enable())
        ZEL_ERROR("Fail to Enable PWM");
}

// Fully on or off, as in a phase of blinking.
void show(LedExState &led, bool lit)
{
    led.lit = lit;
    if (led.cfg->way == ZEL_LED_SET_GPIO)
        return LED_socGpioSet(led, led.colour);
    const u32 fullDuty = led.cfg->way == ZEL_LED_SET_PWM ? led.cfg->pwm.blinkDuty : VEM_PWM_FULL_DUTY;
    LED_pwmSet(led, lit ? fullDuty : 0);
}

// ---- Requests ----

void setGpio(LedExState &led, const LedStateExParam &request)
{
    ZEL_INFO("LED_setStateEx LED_SET_GPIO!");
    switch (request.state) {
    case ZEL_LED_EX_ON:
    case ZEL_LED_EX_OFF:
        led.animation = Animation::None;
        return show(led, request.state == ZEL_LED_EX_ON);
    case ZEL_LED_EX_BLINK:
        return led.startBlinking(request.periodMs / 2, request.periodMs / 2);
    case ZEL_LED_EX_ROTATE:
        return logNoRotation();
    case ZEL_LED_EX_SEQUENCE:
        led.animation = Animation::Sequence;
        led.countdownMs = led.stepMs = request.cycleMs / pinsOf(led).size();
        led.lit = true;
        led.elapsedMs = 0;
        return;
    default:
        return logUnknownState();
    }
}

// On and off leave `lit` alone, so blinking starts in the phase in which it last ended.
void setPwm(LedExState &led, const LedStateExParam &request)
{
    ZEL_INFO("This Led's setWay is LED_SET_PWM!");
    switch (request.state) {
    case ZEL_LED_EX_ON:
    case ZEL_LED_EX_OFF:
        led.animation = Animation::None;
        return LED_pwmSet(led, request.state == ZEL_LED_EX_ON ? dutyOfPercent(request.periodMs) : 0);
    case ZEL_LED_EX_BLINK:
        return led.startBlinking(led.cfg->initial.onMs, led.cfg->initial.offMs);
    default:
        return logUnknownState();
    }
}

bool asksForBreathing(const LedStateExParam &request)
{
    return request.state == ZEL_LED_EX_BLINK && request.cycleMs == 0;
}

void startBreathing(LedExState &led, u32 periodMs)
{
    led.animation = Animation::Breathe;
    led.levelCount = periodMs / kBreathPerLevelMs;
    ZEL_INFO("totalLevel=%d", led.levelCount);
    led.countdownMs = led.stepMs = periodMs / 2 / led.levelCount;
    led.falling = led.lit;
    led.position = led.lit ? led.levelCount : 0;
}

void advanceBreath(LedExState &led)
{
    led.position = led.falling ? led.position - 1 : led.position + 1;
    if (led.position == 0 || led.position == led.levelCount)
        led.falling = led.lit = led.position != 0;
    LED_pwmSet(led, dutyOfFraction(led.position, led.levelCount));
}

}  // namespace

const VEM_PwmParams *pwmParamsOf(const ZEL_LedCfgEx &cfg)
{
    if (cfg.way == ZEL_LED_SET_PWM)
        return &cfg.pwm.pwm;
    return cfg.way == ZEL_LED_SET_GPIO_PWM ? &cfg.gpio.pwm : nullptr;
}

int SocLeds::start(LedExList &list)
{
    if (!pause_.create())
        return ZEL_FAIL("Fail to create led check thread!");
    return animator_.start("LED_socThread", list, *this);
}

bool SocLeds::accepts(const LedExState &led, const LedStateExParam &request) const
{
    if (led.cfg->way == ZEL_LED_SET_GPIO)
        return request.state != ZEL_LED_EX_SEQUENCE || !pinsOf(led).empty();
    return led.cfg->way != ZEL_LED_SET_GPIO_PWM || !asksForBreathing(request) || request.periodMs >= kBreathPerLevelMs;
}

// The SoC's pins and PWMs log what fails, and the request stands.
bool SocLeds::set(LedExState &led, const LedStateExParam &request)
{
    if (led.cfg->way == ZEL_LED_SET_GPIO)
        setGpio(led, request);
    else if (led.cfg->way == ZEL_LED_SET_PWM)
        setPwm(led, request);
    else
        setGpioPwm(led, request);

    if (led.animation != Animation::None)
        animator_.wake();
    return true;
}

// The pins show the colour in every state: the PWM alone makes this LED dark.
void SocLeds::setGpioPwm(LedExState &led, const LedStateExParam &request) const
{
    ZEL_INFO("[LED_socGpioPwmSet] ledType=%d", led.cfg->kind);
    if (led.cfg->kind == ZEL_LED_KIND_ROTATING)
        logNoRotation();
    else
        showColour(led, led.colour);

    const bool lit = request.state == ZEL_LED_EX_ON;
    switch (request.state) {
    case ZEL_LED_EX_ON:
    case ZEL_LED_EX_OFF:
        led.animation = Animation::None;
        return request.cycleMs == 0 || lit == led.lit ? show(led, lit) : fade(led, request.cycleMs);
    case ZEL_LED_EX_BLINK:
        if (asksForBreathing(request))
            return startBreathing(led, request.periodMs);
        return led.startBlinking(request.periodMs / 2, request.periodMs / 2);
    case ZEL_LED_EX_ROTATE:
        return logNoRotation();
    default:
        return logUnknownState();
    }
}

// To the other state, in the caller's context. A fade too short for one step changes nothing.
void SocLeds::fade(LedExState &led, u32 ms) const
{
    const u32 steps = ms / kFadeStepMs;
    if (steps == 0)
        return;
    for (u32 step = 1; step <= steps; ++step) {
        LED_pwmSet(led, dutyOfFraction(led.lit ? steps - step : step, steps));
        if (pause_.wait(ms / steps) == WaitResult::Interrupted)
            return show(led, !led.lit);
    }
    led.lit = !led.lit;
}

void SocLeds::advanceSequence(LedExState &led)
{
    const bool flickering = led.cfg->type == ZEL_LED_TYPE_FLICKER && led.elapsedMs < kFlickerMs;
    led.lit = !flickering || !led.lit;
    led.elapsedMs = (flickering ? led.elapsedMs : 0) + std::min(led.stepMs, kFlickerMs);

    const u32 count = pinsOf(led).size();
    for (u32 i = 0; i < count; ++i) {
        const u32 pin = (sequencePin_ + (flickering ? 0 : 1) + i) % count;
        const u32 pinColour = led.cfg->gpio.colours[pin];
        if ((pinColour & led.colour) != 0) {
            sequencePin_ = pin;
            return LED_socGpioSet(led, pinColour);
        }
    }
}

u32 SocLeds::advance(LedExState &led)
{
    if (led.animation == Animation::Blink) {
        show(led, !led.lit);
        return led.phaseMs();
    }
    if (led.animation == Animation::Breathe)
        advanceBreath(led);
    else
        advanceSequence(led);
    return led.stepMs;
}

}  // namespace zel
