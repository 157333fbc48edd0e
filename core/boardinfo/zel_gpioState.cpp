// Pins that go by their purpose: inputs, the SPI control line, and the speaker's volume line.
#include "core/boardinfo/zel_gpioState.h"

#include <zel/board_info.h>

#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

// The amplifier forgets its volume during a long low, and then counts rising edges.
constexpr u32 kVolumeResetMs = 1;
constexpr u32 kVolumeHalfPeriodUs = 2;
constexpr u32 kMaxVolume = 4;

struct TypedPin {
    u32 type;
    Pin pin;  // used also when another module holds the claim
    u32 activeLevel;
};

struct GpioState {
    std::array<TypedPin, ZEL_GPIO_STATE_MAX_PINS> storage;
    std::span<TypedPin> pins;
};
constinit ModuleState<GpioState> gGpioStateObj;

const TypedPin *firstOfType(const GpioState &state, u32 type)
{
    return findEntry(state.pins, [&](const TypedPin &entry) { return entry.type == type; });
}

// Plain levels, each at its pin's place in the whole list.
u32 readSwitches(const GpioState &state)
{
    u32 levels = 0;
    for (u32 place = 0; place < state.pins.size(); ++place) {
        const TypedPin &entry = state.pins[place];
        if (entry.type == ZEL_GPIO_STATE_SWITCH_INPUT && entry.pin.level().value_or(0) != 0)
            levels |= 1U << place;
    }
    return levels;
}

int setSpiControl(const Gpio &pin, u32 level)
{
    const bool driven = pin.setDirection(VEM_GPIO_OUTPUT) && pin.set(level);
    ZEL_INFO("Gpio: set spi ctrl.");
    return driven ? 0 : -1;
}

void setSpeakerVolume(const Gpio &pin, u32 volume)
{
    pin.setDirection(VEM_GPIO_OUTPUT);
    pin.set(0);
    JOQ_msleep(kVolumeResetMs);
    for (u32 pulse = 0; pulse < volume; ++pulse) {
        pin.set(0);
        JOQ_udelay(kVolumeHalfPeriodUs);
        pin.set(1);
        JOQ_udelay(kVolumeHalfPeriodUs);
    }
    ZEL_INFO("Gpio: set spk vol=%d", volume);
}

int GpioState_getState(u32 type, u32 &value)
{
    if (type >= ZEL_GPIO_STATE_TYPE_COUNT)
        return ZEL_FAIL("Input type is invalid !");
    const auto state = gGpioStateObj.use();
    if (!state)
        return -1;
    if (type == ZEL_GPIO_STATE_SWITCH_INPUT) {
        value = readSwitches(*state);
        return 0;
    }

    const TypedPin *entry = firstOfType(*state, type);
    if (!entry) {
        ZEL_WARN("Can not found usetype!");
        return -1;
    }
    const std::optional<u32> level = entry->pin.level();
    value = level == entry->activeLevel;
    return level ? 0 : -1;
}

int GpioState_setState(u32 type, u32 value)
{
    if (type >= ZEL_GPIO_STATE_TYPE_COUNT)
        return ZEL_FAIL("Input type is invalid !");
    const auto state = gGpioStateObj.use();
    const TypedPin *entry = state ? firstOfType(*state, type) : nullptr;
    if (!entry) {
        ZEL_WARN("Gpio: no type %d", type);
        return -1;
    }

    if (type == ZEL_GPIO_STATE_SPI_CONTROL)
        return setSpiControl(entry->pin, value);
    if (type == ZEL_GPIO_STATE_SPEAKER_VOLUME)
        setSpeakerVolume(entry->pin, std::min(value, kMaxVolume));
    return 0;
}

}  // namespace

int ZEL_GpioStateInit()
{
    const auto configured = cfgEntries<ZEL_GpioStateCfg>(ModuleId::GpioState);
    if (configured.empty()) {
        ZEL_INFO("Get gpio state cfg failed !");
        return 0;
    }
    ZEL_miscGetCbParams().OpGetGpioState = GpioState_getState;
    ZEL_miscGetCbParams().OpSetGpioState = GpioState_setState;

    const auto list = untilEndMark(configured, [](const ZEL_GpioStateCfg &cfg) { return cfg.gpio == VEM_GPIO_NONE; });
    auto state = gGpioStateObj.start();
    state->pins = atMost(state->storage, list.size());
    for (u32 place = 0; place < state->pins.size(); ++place) {
        TypedPin &entry = state->pins[place];
        entry.type = list[place].type;
        entry.activeLevel = list[place].activeLevel;
        if (!entry.pin.claimInput(Gpio(list[place].gpio)))
            ZEL_INFO("gpio %u has ben inited,but no problem !", entry.pin.pin());
    }
    ZEL_INFO("GpioStateInit OK, gpioNum:%d", state->pins.size());
    state.commit();

    if (GpioState_setState(ZEL_GPIO_STATE_SPEAKER_VOLUME, kMaxVolume) != 0)
        ZEL_WARN("Fail to set gpio state.");
    return 0;
}

int ZEL_GpioStateExit()
{
    if (!gGpioStateObj)
        return 0;
    gGpioStateObj.close();
    bool released = true;
    for (TypedPin &entry : gGpioStateObj->pins)
        released &= entry.pin.release();
    gGpioStateObj.reset();
    return released ? 0 : -1;
}

}  // namespace zel
