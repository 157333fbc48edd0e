// Dims flash lights, or switches a set of them by a mask.
#include "board/led/flash_lights.h"

#include <zel/smart_ir.h>

#include <limits>

#include "board/led/led_duty.h"
#include "core/cfg/zel_cfg.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/log.h"

namespace zel {
namespace {

constexpr u32 kDefaultHertz = 10000;

bool isSetByMask(const ZEL_LedCfg &led)
{
    return led.type == ZEL_LED_TYPE_FLASH_SET || (led.type == ZEL_LED_TYPE_FLASH_MULTI && led.multiLight == 1);
}

u32 withinLimits(const ZEL_LedCfg &led, u32 duty)
{
    if (led.maxDuty <= led.minDuty)
        return duty;
    return led.minDuty * kDutyPerPercent + duty * (led.maxDuty - led.minDuty) / kFullPercent;
}

// The on time is not 0. Only the ratio matters, so a sum that would not fit is halved.
u32 dutyOfTimes(u32 onMs, u32 offMs)
{
    if (offMs > std::numeric_limits<u32>::max() - onMs)
        return dutyOfFraction(onMs / 2, onMs / 2 + offMs / 2);
    return dutyOfFraction(onMs, onMs + offMs);
}

int disable(const Pwm &pwm, u32 channel, Site site = {})
{
    return pwm.disable() ? 0 : ZEL_FAIL_AT(site, "Fail to disable PWM%d.", channel);
}

}  // namespace

bool isFlashLight(const ZEL_LedCfg &led)
{
    const bool hasPins = Gpio(led.gpio).present() || Gpio(led.gpio2).present();
    return led.type == ZEL_LED_TYPE_FLASH_SET ||
           ((led.type == ZEL_LED_TYPE_FLASH || led.type == ZEL_LED_TYPE_FLASH_MULTI) && !hasPins);
}

bool setsFlashLights(const ZEL_LedCfg &led) { return isFlashLight(led) || isSetByMask(led); }

int FlashLights::create()
{
    static constexpr const char *kSite = "LED_flashLightCreate";
    const auto all = cfgEntries<const ZEL_SmartIrCfg>(ModuleId::SmartIr);
    if (all.empty()) {
        ZEL_WARN_AT(kSite, "Get smartIr cfg failed!");
        return -1;
    }

    const auto lamps =
        untilEndMark(atMost(all, slots_.size()), [](const ZEL_SmartIrCfg &l) { return l.type != ZEL_SMARTIR_SOC_PWM; });
    for (u32 i = 0; i < lamps.size(); ++i) {
        const ZEL_SmartIrCfg &lamp = lamps[i];
        if (lamp.use == ZEL_SMARTIR_USE_IR_ONLY)
            continue;
        Slot &slot = slots_[i];
        slot.params = {lamp.pwm.channel, lamp.pwm.mode, lamp.pwm.activeLevel};
        if (!slot.pwm.create(slot.params))
            return ZEL_FAIL_AT(kSite, "Fail to init PWM%d", lamp.pwm.channel);
        if (disable(slot.pwm, lamp.pwm.channel, kSite) != 0)
            return -1;
        ZEL_INFO("flashLight init pwmId: %d,mode: %d,activeLevel: %d", lamp.pwm.channel, lamp.pwm.mode,
                 lamp.pwm.activeLevel);
    }
    return 0;
}

int FlashLights::release()
{
    static constexpr const char *kSite = "LED_flashLightRelease";
    int result = 0;
    for (Slot &slot : slots_) {
        if (slot.pwm)
            result |= disable(slot.pwm, slot.params.channel, kSite);
        if (!slot.pwm.release())
            result = ZEL_FAIL_AT(kSite, "Fail to delete PWM%d !", slot.params.channel);
    }
    return result;
}

const FlashLights::Slot *FlashLights::find(u32 slot) const
{
    if (slot < slots_.size() && slots_[slot].pwm)
        return &slots_[slot];
    ZEL_ERROR("Flash light slot %u has no PWM", slot);
    return nullptr;
}

// The slot has a PWM.
int FlashLights::program(u32 slot, u32 frequency, u32 duty) const
{
    static constexpr const char *kSite = "LED_flashLightSetState";
    ZEL_INFO("LED_flashLightSetState id %d, freq %d, dutyRation %d", slot, frequency, duty);
    const auto &[params, pwm] = slots_[slot];

    if (disable(pwm, params.channel, kSite) != 0)
        return -1;
    if (!pwm.enable())
        return ZEL_FAIL_AT(kSite, "Fail to Enable PWM%d", params.channel);
    if (!pwm.setFrequency(frequency))
        return ZEL_FAIL_AT(kSite, "Fail to set PWM%d ,freq%d", params.channel, frequency);
    if (!pwm.setDuty(duty))
        return ZEL_FAIL_AT(kSite, "Fail to set PWM%d, dutyRation%d", params.channel, duty);
    return 0;
}

int FlashLights::switchOff(u32 slot) const
{
    const Slot *light = find(slot);
    if (!light)
        return -1;
    if (program(slot, kDefaultHertz, 0) != 0)
        return ZEL_FAIL("Fail to LED_flashLightSetState duty 0! PWM%d.", light->params.channel);
    return disable(light->pwm, light->params.channel);
}

int FlashLights::dim(const ZEL_LedCfg &led, u32 percent) const
{
    if (percent == 0)
        return switchOff(led.dimmableSlot);
    const Slot *light = find(led.dimmableSlot);
    if (!light)
        return -1;
    const u32 duty = withinLimits(led, dutyOfPercent(percent));
    if (program(led.dimmableSlot, kDefaultHertz, duty) != 0)
        return ZEL_FAIL("Fail to LED_flashLightSetState duty %u! PWM%d.", duty, light->params.channel);
    return 0;
}

int FlashLights::setByMask(std::span<const ZEL_LedCfg> all, const ZEL_LedCfg &led, const LedStateParam &request) const
{
    u32 mask = request.onMs == 0 ? 0 : request.state;
    const u32 duty = mask == 0 ? 0 : withinLimits(led, dutyOfTimes(request.onMs, request.offMs));

    // Each light takes the mask's lowest bit.
    const auto setNext = [&](u32 slot, u32 frequency) {
        if ((std::exchange(mask, mask >> 1) & 1) == 0)
            return switchOff(slot);
        if (!find(slot) || program(slot, frequency != 0 ? frequency : kDefaultHertz, duty) != 0)
            return ZEL_FAIL_AT("LED_setState", "LED_flashLightSetState failed");
        return 0;
    };

    if (led.multiLight != 0) {
        for (const ZEL_LedCfg &light : all) {
            if (light.type == led.type && setNext(light.multiLightSlot, light.frequency) != 0)
                return -1;
        }
        return 0;
    }
    for (u32 slot = 0; slot < slots_.size(); ++slot) {
        if (slots_[slot].pwm && setNext(slot, led.frequency) != 0)
            return -1;
    }
    return 0;
}

int FlashLights::set(std::span<const ZEL_LedCfg> all, const ZEL_LedCfg &led, const LedStateParam &request) const
{
    return isSetByMask(led) ? setByMask(all, led, request) : dim(led, request.state);
}

}  // namespace zel
