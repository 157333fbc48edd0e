// The extended LED module: coloured and animated LEDs, each of which is handed to its way.
#include "board/ledex/zel_ledEx.h"

#include <limits>

#include "board/ledex/led_channels.h"
#include "board/ledex/led_mixture.h"
#include "board/ledex/led_soc.h"
#include "board/ledex/led_st5308.h"
#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "core/proc_root.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"

namespace zel {
namespace {

constexpr u32 kDefaultTickMs = 80;
constexpr u32 kResetDarkMs = 1000;
constexpr u32 kMaxCommandLength = 32;
constexpr u32 kProcBlinkMs = 1000;

struct LedExModule {
    LedExList list;
    SocLeds soc;  // a way is started only when an LED has it
    St5308 st5308;
    ChannelLeds channels;
    ColourMixture mixture;
    ProcFile proc;
};
constinit ModuleState<LedExModule> gLedObjEx;

// ---- Requests ----

// Fails for a request that is refused, and for one that the hardware did not take, which its way has logged: the
// initial states at the start fail only when refused.
int set(const LedStateExParam &request, bool hardwareCounts = true)
{
    static constexpr const char *kSite = "LED_setStateEx";
    const LedExList &list = gLedObjEx->list;
    if (request.number >= list.leds.size())
        return ZEL_FAIL_AT(kSite, "There is no LED %u", request.number);

    const Lock lock(list.mutex);
    LedExState &led = list.leds[request.number];
    if (led.way && !led.way->accepts(led, request))
        return ZEL_FAIL_AT(kSite, "LED %u cannot show state %u like that", request.number, request.state);
    led.colour = request.colour;
    if (!led.way) {
        ZEL_INFO("This Led's setWay is not known!");
        return 0;
    }
    return led.way->set(led, request) || !hardwareCounts ? 0 : -1;
}

int LED_setStateEx(const LedStateExParam &request)
{
    const auto module = gLedObjEx.use();
    return module ? set(request) : -1;
}

int LED_ledInitState()
{
    for (const LedExState &led : gLedObjEx->list.leds) {
        const LedStateExParam &initial = led.cfg->initial;
        if (initial.number != led.cfg->number)
            ZEL_WARN("ledNum=%u not config ledInitState", initial.number);
        else if (set(initial, false) != 0)
            return ZEL_FAIL("LED_setStateEx is fail!ledNo = %d", initial.number);
    }
    return 0;
}

int LED_resetEx()
{
    const auto module = gLedObjEx.use();
    if (!module) {
        ZEL_WARN("pLedCfgEx is NULL !");
        return -1;
    }
    for (u32 i = 0; i < module->list.leds.size(); ++i)
        set({.number = static_cast<u16>(i), .state = ZEL_LED_EX_OFF});
    JOQ_msleep(kResetDarkMs);
    return LED_ledInitState() == 0 ? 0 : ZEL_FAIL("LED_setStateEx is fail!");
}

// <number> <state> <colour>
int LED_procWrite(CommandLine line)
{
    if (line.text().size() > kMaxCommandLength) {
        ZEL_ERROR("The count is larger than the buff length! ");
        return 0;
    }
    const u32 number = line.number(10).value_or(0);
    LedStateExParam request{
        .number = static_cast<u16>(std::min<u32>(number, std::numeric_limits<u16>::max())),
        .state = line.number(10).value_or(0),
        .colour = line.hex().value_or(0),
    };
    ZEL_INFO("ledNum=%u,ledStatusEx=%u,ledColor=%x", number, request.state, request.colour);
    if (request.state == ZEL_LED_EX_BLINK) {
        request.periodMs = kProcBlinkMs;
        request.onMs = request.offMs = kProcBlinkMs / 2;
    }
    return set(request);
}

constexpr ProcOps kProcOps{.write = LED_procWrite};

// ---- Starting ----

LedWay *wayOf(const ZEL_LedCfgEx &cfg)
{
    switch (cfg.way) {
    case ZEL_LED_SET_GPIO:
    case ZEL_LED_SET_PWM:
    case ZEL_LED_SET_GPIO_PWM:
        return &gLedObjEx->soc;
    case ZEL_LED_SET_I2C:
        return &gLedObjEx->st5308;
    case ZEL_LED_SET_I2C_EX:
        return &gLedObjEx->channels;
    case ZEL_LED_SET_COLORMIXTURE:
        return &gLedObjEx->mixture;
    default:
        ZEL_ERROR("LED Set Way is not right!");
        return nullptr;
    }
}

const ZEL_LedCfgEx *firstOf(const LedWay &way)
{
    const auto *led = findEntry(gLedObjEx->list.leds.span(), [&](const LedExState &each) { return each.way == &way; });
    return led ? led->cfg : nullptr;
}

bool isValid(const ZEL_LedCfgEx &cfg)
{
    if (cfg.way == ZEL_LED_SET_I2C_EX)
        return ChannelLeds::isValid(cfg.i2c);
    return cfg.way != ZEL_LED_SET_COLORMIXTURE || ColourMixture::isValid(cfg.mixture);
}

int claim(LedExState &led, std::span<const u16> pins, u32 unclaimed = 0, Site site = {})
{
    for (u32 i = 0; i < pins.size(); ++i) {
        if ((unclaimed >> i & 1) == 0 && !led.claims[i].claimOutput(Gpio(pins[i])))
            return ZEL_FAIL_AT(site, "Get gpio failed %u !", pins[i]);
    }
    return 0;
}

int LED_getPinsEx(LedExState &led, u32 index)
{
    const ZEL_LedCfgEx &cfg = *led.cfg;
    if (cfg.way == ZEL_LED_SET_GPIO || cfg.way == ZEL_LED_SET_GPIO_PWM)
        return claim(led, atMost(cfg.gpio.pins, cfg.gpio.pinCount),
                     cfg.way == ZEL_LED_SET_GPIO ? cfg.gpio.unclaimedPins : 0);
    if (&cfg == firstOf(gLedObjEx->mixture))
        return claim(led, atMost(cfg.mixture.pins, cfg.mixture.pinCount));
    ZEL_INFO("get ledNo %u is not GPIO format!", index);
    return 0;
}

int LED_pwmCreate(LedExState &led)
{
    const VEM_PwmParams *params = pwmParamsOf(*led.cfg);
    if (!params) {
        ZEL_INFO("This Set way is not come true!");
        return 0;
    }
    if (!led.pwm.create(*params))
        return ZEL_FAIL("Fail to init PWM");
    return led.pwm.disable() ? 0 : ZEL_FAIL("Fail to disable PWM.");
}

int createLeds(std::span<const ZEL_LedCfgEx> entries, Site site = {})
{
    if (entries.empty()) {
        ZEL_ERROR_AT(site, "dev has no led !");
        return ZEL_FAIL_AT(site, "Get led pins failed !");
    }
    Buffer<LedExState> &leds = gLedObjEx->list.leds;
    if (!leds.allocate(entries.size()))
        return ZEL_FAIL_AT(site, "Mem alloc failed !");

    for (u32 i = 0; i < entries.size(); ++i) {
        if (!isValid(entries[i]))
            return ZEL_FAIL_AT(site, "LED %u has too many pins or a wrong channel", i);
        leds[i].cfg = &entries[i];
        leds[i].way = wayOf(entries[i]);
        if (LED_getPinsEx(leds[i], i) != 0)
            return ZEL_FAIL_AT(site, "Get led pins failed !");
        if (LED_pwmCreate(leds[i]) != 0)
            return ZEL_FAIL_AT(site, "LED_pwmCreate is fail!");
    }
    return 0;
}

int startWays(LedExModule &module)
{
    if (firstOf(module.soc) && module.soc.start(module.list) != 0)
        return -1;
    if (const auto *first = firstOf(module.st5308); first && module.st5308.start(module.list, first->i2c) != 0)
        return -1;
    if (const auto *first = firstOf(module.channels); first && module.channels.start(module.list, *first) != 0)
        return -1;
    const auto *first = firstOf(module.mixture);
    return first ? module.mixture.start(first->mixture) : 0;
}

}  // namespace

int ZEL_ledExInit()
{
    ZEL_miscGetCbParams().OpSetLedStateEx = LED_setStateEx;
    ZEL_miscGetCbParams().OpResetLedEx = LED_resetEx;
    const auto all = cfgEntries<const ZEL_LedCfgEx>(ModuleId::LedEx);
    if (all.empty())
        return ZEL_FAIL("Get ledEx cfg failed !");

    auto module = gLedObjEx.start();
    module->list.tickMs = all[0].tickMs != 0 ? all[0].tickMs : kDefaultTickMs;
    if (createLeds(untilEndMark(all, [](const ZEL_LedCfgEx &cfg) { return cfg.type == ZEL_LED_TYPE_END; })) != 0)
        return -1;
    if (!module->list.mutex.create())
        return ZEL_FAIL("Fail to create led SetStateEx Mutex!");
    if (startWays(*module) != 0)
        return -1;
    if (LED_ledInitState() != 0)
        return ZEL_FAIL("LED_setStateEx is fail!");
    if (!module->proc.add(ZEL_drvGetProcHandle(), "ledex", kProcOps))
        ZEL_ERROR("Failed to create proc entry aud");
    return module.commit();
}

int ZEL_ledExExit()
{
    gLedObjEx.reset();
    return 0;
}

}  // namespace zel
