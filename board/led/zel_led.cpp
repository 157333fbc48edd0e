// Indicator LEDs on pins or behind the microcontroller: steady, or blinked by a thread.
#include "board/led/zel_led.h"

#include <zel/mcu.h>

#include <utility>

#include "board/led/flash_lights.h"
#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/memory.h"
#include "lib/module_state.h"
#include "lib/sync.h"
#include "lib/thread.h"

namespace zel {
namespace {

constexpr u32 kTickMs = 100;

struct LedBlinkState {
    bool blinking;
    u32 blinkState;  // shown in the on phase
    u32 current;     // the last steady state; while blinking, 0 in the off phase
    u32 onTicks;
    u32 offTicks;
    u32 countdown;
};

struct Led {
    const ZEL_LedCfg *cfg;
    Pin first;  // these two only hold claims
    Pin second;
    LedBlinkState state;
};

struct LedModule {
    std::span<const ZEL_LedCfg> entries;
    Mutex mutex;  // guards the next three; taken before the microcontroller class's
    Buffer<Led> leds;
    FlashLights flashLights;
    bool allOff;  // until the unload
    Thread thread;
};
constinit ModuleState<LedModule> gLedObj;

// ---- Driving one LED ----

void drive(const ZEL_LedCfg &cfg, Gpio gpio, bool lit)
{
    if (gpio.present())
        gpio.setActive(lit, cfg.level == 1 ? 0 : 1);
}

// Fails only when the microcontroller did not take the state: pins are driven or the state is logged as refused.
int LED_set(const ZEL_LedCfg &cfg, u32 state)
{
    if (isFlashLight(cfg))
        return 0;

    const Gpio first(cfg.gpio);
    const Gpio second(cfg.gpio2);
    if (cfg.way == ZEL_LED_WAY_MCU) {
        return MCU_ledSet(&cfg, state) == 0 ? 0 : -1;
    } else if (cfg.way != ZEL_LED_WAY_GPIO) {
        ZEL_ERROR("can not support this led set way!");
    } else if (!second.present()) {
        drive(cfg, first, state != ZEL_LED_OFF);
    } else if (state > ZEL_LED_FIRST_COLOUR) {
        ZEL_ERROR("Invalid LED state");
    } else {
        drive(cfg, first, state == ZEL_LED_FIRST_COLOUR || state == ZEL_LED_BOTH_COLOURS);
        drive(cfg, second, state == ZEL_LED_SECOND_COLOUR || state == ZEL_LED_BOTH_COLOURS);
    }
    return 0;
}

// ---- Blinking. A phase lasts its ticks and one more. ----

// The result of the drive, when the phase changed.
int blink(Led &led)
{
    LedBlinkState &state = led.state;
    if (state.countdown != 0) {
        --state.countdown;
        return 0;
    }
    const bool toOn = state.current == 0;
    state.countdown = toOn ? state.onTicks : state.offTicks;
    state.current = toOn ? 1 : 0;
    return LED_set(*led.cfg, toOn ? state.blinkState : u32{ZEL_LED_OFF});
}

// A failed drive here has no caller to tell; the link logs it.
void tick()
{
    const Lock lock(gLedObj->mutex);
    for (Led &led : gLedObj->leds) {
        if (gLedObj->allOff)
            LED_set(*led.cfg, ZEL_LED_OFF);
        else if (led.state.blinking)
            blink(led);
    }
}

void LED_ledCheckThead()
{
    while (!JOQ_thrShouldStop()) {
        tick();
        JOQ_msleep(kTickMs);
    }
}

// ---- Requests. They run under the mutex. ----

int setAll(u32 state)
{
    int result = 0;
    for (Led &led : gLedObj->leds) {
        if (isFlashLight(*led.cfg))
            continue;
        result |= LED_set(*led.cfg, state);
        led.state.current = state;
    }
    return result;
}

// Another function of the same LED keeps it while it blinks, and gets it back when this one goes off.
int setSteady(Led &led, u32 state)
{
    led.state.blinking = false;
    led.state.current = state;
    for (const Led &other : gLedObj->leds) {
        if (other.cfg->ledId != led.cfg->ledId || other.cfg->type == led.cfg->type)
            continue;
        if (other.state.blinking)
            return 0;
        if (state == ZEL_LED_OFF && other.state.current == 1)
            return LED_set(*other.cfg, other.cfg->level != 0 ? 1 : 0);  // by its level field, not by its state
    }
    return LED_set(*led.cfg, state);
}

// A dark LED that starts to blink is lit at once, for a whole on phase, so that the request tells when the
// microcontroller does not take it; then the LED stays as it was, and a repeat tries again. The pass of the thread
// that is under way counts for none of that phase, which so ends at the pass where it would have ended had the thread
// lit the LED. A blink under way keeps its phase.
int setBlinking(Led &led, const LedStateParam &request)
{
    LedBlinkState &state = led.state;
    const LedBlinkState before = state;
    const bool starts = !std::exchange(state.blinking, true) && state.current == 0;
    state.blinkState = request.state;
    state.onTicks = request.onMs / kTickMs;
    state.offTicks = request.offMs / kTickMs;
    if (!starts)
        return 0;
    state.countdown = 0;
    const int result = blink(led);
    ++state.countdown;
    if (result != 0)
        state = before;
    return result;
}

int setByType(const LedStateParam &request)
{
    Led *led = findEntry(gLedObj->leds.span(), [&](const Led &each) { return each.cfg->type == request.type; });
    if (!led)
        return 0;
    if (setsFlashLights(*led->cfg))
        return gLedObj->flashLights.set(gLedObj->entries, *led->cfg, request);

    return request.onMs != 0 || request.offMs != 0 ? setBlinking(*led, request) : setSteady(*led, request.state);
}

// ---- Starting ----

int claimPins(Led &led, Site site = {})
{
    const ZEL_LedCfg &cfg = *led.cfg;
    const Gpio first(cfg.gpio);
    const Gpio second(cfg.gpio2);

    // Both are claimed in the group of the second.
    const u32 group = second.present() ? second.group() : first.group();
    if (first.present() && !led.first.claimOutput(Gpio(group << VEM_GPIO_GROUP_SHIFT | first.pin())))
        return ZEL_FAIL_AT(site, "Get gpio failed %u !", first.pin());
    if (second.present())
        return led.second.claimOutput(second) ? 0 : ZEL_FAIL_AT(site, "Get gpio %u faild !", second.pin());

    if (first.present())
        first.setActive(cfg.startOff == 0, inverse(cfg.level));
    return 0;
}

int LED_getPins(LedModule &module)
{
    if (module.entries.empty())
        return ZEL_FAIL("dev has no led !");
    if (!module.leds.allocate(module.entries.size()))
        return ZEL_FAIL("Mem alloc failed !");

    for (u32 i = 0; i < module.entries.size(); ++i) {
        const ZEL_LedCfg &cfg = module.entries[i];
        module.leds[i].cfg = &cfg;
        if (!isFlashLight(cfg) && cfg.claim != 0 && claimPins(module.leds[i]) != 0)
            return -1;
    }
    return std::ranges::any_of(module.entries, isFlashLight) ? module.flashLights.create() : 0;
}

}  // namespace

int LED_setState(const LedStateParam &request)
{
    const auto module = gLedObj.use();
    if (!module)
        return 0;

    const Lock lock(module->mutex);
    if (request.type == ZEL_LED_TYPE_ALL_OFF)
        module->allOff = true;
    if (module->allOff)
        return 0;
    if (request.type != ZEL_LED_TYPE_ALL)
        return setByType(request);
    return setAll(request.state);
}

int ZEL_ledInit()
{
    ZEL_miscGetCbParams().OpSetLedState = LED_setState;
    const auto all = cfgEntries<const ZEL_LedCfg>(ModuleId::Led);
    if (all.empty())
        return ZEL_FAIL("Get led cfg failed !");

    auto module = gLedObj.start(untilEndMark(all, [](const ZEL_LedCfg &cfg) { return cfg.type == ZEL_LED_TYPE_END; }));
    if (!module->mutex.create())
        return ZEL_FAIL("JOQ_mutexCreate failed !");
    if (LED_getPins(*module) != 0)
        return ZEL_FAIL("Get led pins failed !");
    if (!module->thread.start("zelLed", callback<LED_ledCheckThead>()))
        return ZEL_FAIL("Fail to create led check thread!");
    return module.commit();
}

int ZEL_ledExit()
{
    if (!gLedObj)
        return 0;
    gLedObj.close();
    // The thread first, as it drives the pins; a thread or pin that cannot be released fails the stop, as the flash
    // lights' PWM does.
    LedModule &module = *gLedObj;
    bool released = module.thread.release();
    for (Led &led : module.leds) {
        const bool first = led.first.release();
        const bool second = led.second.release();
        released = released && first && second;
    }
    const int result = module.flashLights.release();
    gLedObj.reset();
    return released ? result : -1;
}

}  // namespace zel
