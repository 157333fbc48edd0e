// Samples, confirms and reports the alarm contacts.
#include "board/alarm/alarm_inputs.h"

#include "core/hwid/zel_hwid.h"

namespace zel {
namespace {

struct Timing {
    u32 periodMs;
    u32 confirmations;
};

constexpr Timing kUsualTiming{100, 10};
constexpr Timing kAccessControlTiming{50, 2};
constexpr u32 kConfirmationGapMs = 10;
constexpr u16 kQueueDepth = 32;
constexpr u32 kKeptSamples = 20;
constexpr u32 kEdgeQuietJiffies = 99;

bool isReadDirectly() { return productLine() == ZEL_PRDT_LINE_OMU; }

constexpr u32 lowBits(u32 count) { return count >= 32 ? ~0U : (1U << count) - 1; }

int watchEdge(PinInterrupt &interrupt, Gpio gpio, u32 trigger, Callback handler, Site site)
{
    if (!interrupt.attach(gpio, trigger, handler))
        return ZEL_FAIL_AT(site, "Fail to reg irq for Gpio%d.", gpio.pin());
    return interrupt.enable() ? 0 : ZEL_FAIL_AT(site, "Fail to enable irq for Gpio%d.", gpio.pin());
}

}  // namespace

bool AlarmInputs::inAlarm(u32 input) const
{
    const std::optional<u32> level = pins[input].level();
    return level && (*level != 0) == (cfg_.alarmLevels[input] != 0);
}

u32 AlarmInputs::maskOf(u32 input) const { return cfg_.inputMasks[input] != 0 ? cfg_.inputMasks[input] : 1U << input; }

// Of the first `count` inputs.
u32 AlarmInputs::sample(u32 count) const
{
    u32 mask = 0;
    for (u32 input = 0; input < count; ++input)
        mask |= inAlarm(input) ? maskOf(input) : 0;
    return mask;
}

bool AlarmInputs::holds(u32 sampled, u32 confirmations) const
{
    u32 compared = 0;
    for (u32 input = 0; input < polledCount_; ++input)
        compared |= maskOf(input) & lowBits(polledCount_);

    for (u32 i = 0; i < confirmations; ++i) {
        JOQ_msleep(kConfirmationGapMs);
        if (((sample(polledCount_) ^ sampled) & compared) != 0)
            return false;
    }
    return true;
}

void AlarmInputs::ALARM_RunThr()
{
    const Timing timing = productLine() == ZEL_PRDT_LINE_QE ? kAccessControlTiming : kUsualTiming;
    while (!JOQ_thrShouldStop()) {
        const u32 sampled = sample(pins.size());
        JOQ_msleep(timing.periodMs);
        // The bits above the polled inputs are never confirmed, so a bounce below them must not hide them.
        const bool report = holds(sampled, timing.confirmations) || (sampled & ~lowBits(polledCount_)) != 0;

        if (samples_.count() >= kKeptSamples && !samples_.take())
            ZEL_WARN("Que get failed!");
        if (report && !samples_.put(sampled))
            ZEL_WARN("Que put alarmMask = 0x%x failed", sampled);
    }
}

int AlarmInputs::startSampling(bool lastIsReserved, Site site)
{
    if (isReadDirectly())
        return 0;
    polledCount_ = lastIsReserved && pins.size() > 0 ? pins.size() - 1 : pins.size();
    if (!samples_.create(kQueueDepth))
        return ZEL_FAIL_AT(site, "alarm Que create failed!");
    if (!thread_.start("zelAlarm", callback<&AlarmInputs::ALARM_RunThr>(*this))) {
        samples_.release();
        return ZEL_FAIL_AT(site, "alarm Thr create failed!");
    }
    return 0;
}

bool AlarmInputs::stopSampling()
{
    const bool stopped = thread_.release();
    return samples_.release() && stopped;
}

// An input without a mask of its own shifts all that came before it, the bits of masks too.
u32 AlarmInputs::readPins() const
{
    u32 result = 0;
    for (u32 input = pins.size(); input-- > 0;) {
        const u32 mask = cfg_.inputMasks[input];
        if (mask == 0)
            result = result << 1 | (inAlarm(input) ? 1 : 0);
        else
            result = inAlarm(input) ? result | mask : result & ~mask;
    }
    return result;
}

u32 AlarmInputs::takeSamples()
{
    const u32 count = samples_ ? samples_.count() : 0;
    u32 result = count == 0 ? lastTaken_.load() : 0;
    for (u32 i = 0; i < count; ++i) {
        const std::optional<u32> taken = samples_.take();
        if (taken)
            lastTaken_ = *taken;
        else
            ZEL_WARN("Que Get failed!");
        result |= taken.value_or(lastTaken_);
    }
    return result;
}

u32 AlarmInputs::read() { return isReadDirectly() ? readPins() : takeSamples(); }

// Only an edge after a pause is news.
void AlarmEdgeLog::onEdge(u64 &last, const char *text)
{
    const u64 now = JOQ_getTimeOfJiffies();
    if (now - std::exchange(last, now) > kEdgeQuietJiffies && seenFirst_.exchange(true))
        ZEL_INFO("%s", text);
}

int AlarmEdgeLog::start(const AlarmPins &inputs, Site site)
{
    const Callback onFall = callback<&AlarmEdgeLog::ALARM_inIrq_Fall>(*this);
    const Callback onRise = callback<&AlarmEdgeLog::ALARM_inIrq_Rise>(*this);
    if (inputs.size() > 0 && watchEdge(fall_, inputs[0], VEM_TRIGGER_FALLING, onFall, site) != 0)
        return -1;
    return inputs.size() > 1 ? watchEdge(rise_, inputs[1], VEM_TRIGGER_RISING, onRise, site) : 0;
}

void AlarmEdgeLog::stop()
{
    fall_.release();
    rise_.release();
}

}  // namespace zel
