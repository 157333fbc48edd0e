// Opens the IR lamps and applies requests to them.
#include "optics/smartir/ir_lights.h"

#include "core/cfg/zel_cfg.h"
#include "core/hwid/zel_hwid.h"
#include "lib/log.h"
#include "optics/budget/zel_pcm.h"
#include "optics/heat/zel_heat.h"
#include "optics/smartir/lamp_duty.h"

namespace zel {
namespace {

// One share, however many lights need it.
constexpr PcmParam kBudgetShare{.pcmModId = ZEL_PCM_CLIENT_SMART_IR, .power = 100};
constexpr u32 kBrightDuty = 4000;
constexpr u32 kRetryMs = 1000;

constexpr u32 kHeatersMayRun = 0;
constexpr u32 kHeatersSuspended = 1;

constexpr const char *kSetSite = "SmartIR_set";
constexpr const char *kOpenSite = "SmartIR_open";

const ZEL_PcmCfg *budgetCfg()
{
    const auto *cfg = cfgRecord<const ZEL_PcmCfg>(ModuleId::Pcm);
    if (!cfg)
        ZEL_INFO("Get pcm cfg failed !");
    return cfg;
}

bool sharesBudget()
{
    const ZEL_PcmCfg *cfg = budgetCfg();
    return cfg && cfg->smartIrClient == ZEL_PCM_CLIENT_SMART_IR;
}

bool needsBudget(const ZEL_SmartIrCfg &cfg, u32 duty)
{
    if (cfg.budgetRule == ZEL_SMARTIR_BUDGET_WHEN_BRIGHT)
        return duty > kBrightDuty && productLine() == ZEL_PRDT_LINE_ELU;
    return cfg.budgetRule == ZEL_SMARTIR_BUDGET_WHEN_ON && duty != 0;
}

}  // namespace

// The handler can queue a restore, and it and the retry can set the lamps.
IrLights::~IrLights()
{
    shutdownInterrupt_.release();
    restore_.release();
    retry_.release();
    closeLamps();
}

void IrLights::add(const ZEL_SmartIrCfg &cfg, const SmartIrOps *ops)
{
    Light &light = lights_[count_++];
    light.cfg = &cfg;
    light.ops = ops;
}

// ---- Requests ----

int IrLights::SmartIR_set(const SmartIrParam &request)
{
    if (request.light >= count_)
        return ZEL_FAIL("channel is too large!");
    const Lock lock(mutex_);
    return apply(request);
}

// A light holds the heaters off and takes its part of the budget before its lamps are lit, and lets go of them only
// once they are dark: a lamp that could not be set may still be lit.
int IrLights::apply(SmartIrParam request)
{
    Light &light = lights_[request.light];
    const u32 wanted = request.duty;
    light.lastFrequency = request.frequency;
    light.lastDuty = wanted;
    if (wanted != 0)
        holdHeaters(light);
    const bool budgeted = sharesBudget();
    if (budgeted && !takeBudget(light, request))
        return 0;

    request.duty = mappedDuty(*light.cfg, request);
    if (lambency_)
        request.duty = lambentDuty(request.duty, request.ledType);
    if (drive(light, request) != 0)
        return -1;

    if (budgeted)
        releaseBudget(light, needsBudget(*light.cfg, wanted));
    if (wanted == 0)
        releaseHeaters(light);
    return 0;
}

// Heaters give way to a light that is wanted, even while it cannot be lit.
void IrLights::holdHeaters(Light &light)
{
    light.holdsHeaters = true;
    ZEL_heatSetStatus(kHeatersSuspended);
}

void IrLights::releaseHeaters(Light &light)
{
    light.holdsHeaters = false;
    if (std::ranges::none_of(lights(), &Light::holdsHeaters))
        ZEL_heatSetStatus(kHeatersMayRun);
}

int IrLights::drive(const Light &light, const SmartIrParam &request)
{
    for (const DriverState &lamp : atMost(light.lamps, light.lampCount)) {
        {
            const Lock lock(lampMutex_);
            if (shutDown_) {
                ZEL_INFO("irShutdown JOQ_TRUE");
                return 0;
            }
            if (light.ops->set(lamp, request) != 0)
                return ZEL_FAIL_AT(kSetSite, "set smartIr params failed!");
        }
        if (light.lampCount > 1 && light.cfg->pwmDelayMs != 0)
            JOQ_msleep(light.cfg->pwmDelayMs);
    }
    return 0;
}

// ---- The power budget ----

int IrLights::joinBudget()
{
    const ZEL_PcmCfg *cfg = budgetCfg();
    if (!cfg)
        return 0;
    if (cfg->smartIrClient != ZEL_PCM_CLIENT_SMART_IR)
        ZEL_INFO("no smartIR pcm Cfg");
    else if (PCM_moduleRegister(kBudgetShare) != 0)
        ZEL_ERROR_AT(kOpenSite, "smartIR pcm init fail");
    else if (!retry_ && !retry_.create(callback<&IrLights::PCM_Timer>(*this)))
        return ZEL_FAIL_AT(kOpenSite, "Fail to create triger timer!");
    return 0;
}

// Before the lamp is driven. False when the request has been parked.
bool IrLights::takeBudget(Light &light, const SmartIrParam &request)
{
    if (needsBudget(*light.cfg, request.duty)) {
        if (PCM_realloc(kBudgetShare) != 0) {
            ZEL_INFO("ir pcm realloc [%d] fail", request.light);
            light.parked = request;
            if (retry_)
                retry_.queueAfter(kRetryMs);
            return false;
        }
        light.holdsBudget = true;
    }
    light.parked.reset();
    return true;
}

// After the lamp has been driven: the share goes back once no light holds a part of it.
void IrLights::releaseBudget(Light &light, bool needed)
{
    if (!needed)
        light.holdsBudget = false;
    if (std::ranges::none_of(lights(), &Light::holdsBudget) && PCM_free(kBudgetShare) != 0)
        ZEL_ERROR_AT(kSetSite, "SmartIR PCM free fail");
}

void IrLights::PCM_Timer()
{
    const Lock lock(mutex_);
    for (const Light &light : lights()) {
        if (light.parked && apply(*light.parked) != 0) {
            ZEL_ERROR("Fail to set SmartIr failed by timer!");
            break;
        }
    }
    if (std::ranges::any_of(lights(), [](const Light &light) { return light.parked.has_value(); }))
        retry_.queueAfter(kRetryMs);
}

// ---- Opening and closing ----

// The input is read again before each lamp, so that a shutdown that begins during one lamp's start pulse spares the
// later lamps theirs. Until the input is armed, the lamps counted so far are all that it can reach.
int IrLights::openLamps(Light &light)
{
    ZEL_SmartIrCfg cfg = *light.cfg;
    if (cfg.external != 0 || cfg.use == ZEL_SMARTIR_USE_FLASH_ONLY || !light.ops)
        return 0;

    const bool listed = cfg.type == ZEL_SMARTIR_SOC_PWM && cfg.pwmCount != 0;
    const u32 count = listed ? cfg.pwmCount : 1;
    if (count > light.lamps.size())
        return -1;

    for (; light.lampCount < count; ++light.lampCount) {
        DriverState &lamp = light.lamps[light.lampCount];
        if (listed)
            cfg.pwm.channel = cfg.pwmIds[light.lampCount];
        const bool mayLight = !hasShutdownInput() || !followShutdownInput();
        if (light.ops->open(cfg, lamp, mayLight) != 0) {
            lamp.release();
            return -1;
        }
    }
    return 0;
}

// The result is that of the last lamp.
int IrLights::closeLamps()
{
    int result = 0;
    for (Light &light : lights()) {
        for (DriverState &lamp : atMost(light.lamps, std::exchange(light.lampCount, 0))) {
            result = light.ops->close(lamp);
            lamp.release();
        }
    }
    return result;
}

int IrLights::openAll()
{
    if (joinBudget() != 0 || claimShutdownInput() != 0)
        return -1;
    for (Light &light : lights()) {
        if (openLamps(light) != 0)
            return ZEL_FAIL_AT(kOpenSite, "smartIr Dev open failed!");
    }
    return armShutdown();
}

int IrLights::SmartIR_open()
{
    const Lock openLock(openMutex_);
    return opens_.open([this] {
        const Lock lock(mutex_);
        if (openAll() != 0) {
            shutdownPin_.release();
            closeLamps();
            return -1;
        }
        ZEL_heatSetStatus(kHeatersMayRun);
        return 0;
    });
}

// The heaters' status, the budget's share and parked requests outlast it.
int IrLights::SmartIR_release()
{
    const Lock openLock(openMutex_);
    if (!opens_.release())
        return 0;
    shutdownInterrupt_.release();
    restore_.release();
    shutdownPin_.release();

    const Lock lock(mutex_);
    return closeLamps();
}

// ---- The shutdown input ----

bool IrLights::hasShutdownInput() const { return count_ != 0 && lights_[0].cfg->shutdown.present == 1; }

// Before the lamps are opened, so that none of them lights while the input is active.
int IrLights::claimShutdownInput()
{
    const Gpio gpio = hasShutdownInput() ? Gpio(lights_[0].cfg->shutdown.gpio) : Gpio();
    if (gpio.present() && !shutdownPin_.claimInput(gpio))
        return ZEL_FAIL_AT(kOpenSite, "Fail to VEM_gpioGetPin %d !", gpio.word());
    return 0;
}

int IrLights::armShutdown()
{
    if (!hasShutdownInput())
        return 0;

    const Gpio gpio(lights_[0].cfg->shutdown.gpio);
    if (!restore_.create(callback<&IrLights::restoreLights>(*this)))
        return ZEL_FAIL_AT(kOpenSite, "Fail to create restore work !");
    if (!shutdownInterrupt_.attach(gpio, VEM_TRIGGER_BOTH, callback<&IrLights::SmartIR_ShutInt>(*this))) {
        restore_.release();
        return ZEL_FAIL_AT(kOpenSite, "Fail to VEM_gpioRegInt %d !", gpio.word());
    }
    // In this order no edge is lost.
    shutdownInterrupt_.enable();
    followShutdownInput();
    return 0;
}

// Forces every lamp off if the input asks for that, or cannot be read; and tells whether it did.
bool IrLights::followShutdownInput()
{
    const u32 activeLevel = lights_[0].cfg->shutdown.level;
    const Lock lock(lampMutex_);
    shutDown_ = shutdownPin_.level().value_or(activeLevel) == activeLevel;
    if (!shutDown_)
        return false;

    for (u32 index = 0; index < count_; ++index) {
        const Light &light = lights_[index];
        for (const DriverState &lamp : atMost(light.lamps, light.lampCount))
            light.ops->set(lamp, {.frequency = kSmartIrDefaultHertz, .light = static_cast<u8>(index)});
    }
    return true;
}

// The lamps go dark at once, even while a request or a restore is under way; the restore waits its turn.
void IrLights::SmartIR_ShutInt()
{
    if (!followShutdownInput())
        restore_.queue();
}

// Percentage and LED type are not remembered.
void IrLights::restoreLights()
{
    const Lock lock(mutex_);
    for (u32 index = 0; index < count_; ++index)
        apply({lights_[index].lastFrequency, lights_[index].lastDuty, static_cast<u8>(index)});
}

}  // namespace zel
