// /dev/zelCoil: collects the vehicle detectors' edges in a mask or, once an application asks for it, in a queue.
#include "capture/coil/zel_coil.h"

#include "core/cfg/zel_cfg.h"
#include "lib/char_device.h"
#include "lib/deadline.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/open_count.h"
#include "lib/timer.h"

namespace zel {
namespace {

constexpr u16 kQueueDepth = 128;
constexpr u32 kTriggerWaitMs = 1000;
constexpr u32 kPinAttribute = 2;
constexpr u32 kGroupBits = 0x0FU << VEM_GPIO_GROUP_SHIFT;
// By trigger type.
constexpr std::array<u32, 4> kEdges{0, VEM_TRIGGER_FALLING, VEM_TRIGGER_RISING, VEM_TRIGGER_BOTH};
constexpr CopyErrors kCopyErrors{"Copy data from user failed !", "Copy data to user failed !"};

struct Trigger {
    u32 maskBit = 0;
    std::atomic<u32> type{ZEL_COIL_OFF};
    Pin pin;
    Timer debounce;
    PinInterrupt interrupt;
};

struct Coil {
    CoilState state{};  // fixed after the Init; the types are in the triggers
    Mutex mutex;        // guards the open count, the general pins and changes to the triggers
    OpenCount opens;
    std::atomic<u32> pendingMask{0};
    std::atomic<bool> queueMode{false};
    WaitObject queued;
    Queue<const Trigger *> queue;
    std::array<Trigger, ZEL_COIL_MAX_PINS> triggers;
    CharDevice device;
};

constinit ModuleState<Coil> gCoilObj;

CoilPinList listOf(std::span<const u32> words)
{
    CoilPinList list{};
    for (const u32 word : untilEndMark(words, [](u32 entry) { return entry == VEM_GPIO_NONE; }))
        list.pins[list.count++] = word & ~kGroupBits;
    return list;
}

std::optional<u32> placeIn(const CoilPinList &list, u32 pin)
{
    const u32 *found = findEntry(atMost(list.pins, list.count), [pin](u32 entry) { return entry == pin; });
    return found ? std::optional<u32>(found - list.pins) : std::nullopt;
}

// ---- Edges ----

bool enqueue(const Trigger &trigger)
{
    const bool put = gCoilObj->queue.put(&trigger);
    gCoilObj->queued.wake();
    return put;
}

bool stillHolds(const Trigger &trigger)
{
    switch (trigger.type) {
    case ZEL_COIL_FALLING:
        return trigger.pin.level() == 0U;
    case ZEL_COIL_RISING:
        return trigger.pin.level() == 1U;
    case ZEL_COIL_BOTH:
        return true;
    default:
        return false;
    }
}

void COIL_timerCb(Trigger &trigger)
{
    if (stillHolds(trigger) && !enqueue(trigger))
        ZEL_WARN("Lost io Triger.");
}

void COIL_ioIrq(Trigger &trigger)
{
    if (!gCoilObj->queueMode)
        gCoilObj->pendingMask |= trigger.maskBit;
    else if (trigger.debounce)
        (void)trigger.debounce.start();  // anew with each edge
    else
        enqueue(trigger);
}

int COIL_setTrigerCfg(u32 pin, u32 type)
{
    const std::optional<u32> place = placeIn(gCoilObj->state.triggers, pin & ~kGroupBits);
    if (!place) {
        ZEL_WARN("Triger IO %d not found.", pin);
        return -1;
    }

    Trigger &trigger = gCoilObj->triggers[*place];
    const u32 number = trigger.pin.pin();
    if (trigger.type.exchange(ZEL_COIL_OFF) != ZEL_COIL_OFF) {
        trigger.interrupt.release();
        ZEL_INFO("Disable irq for CoilGpio %d.", number);
    }
    if (type == ZEL_COIL_OFF) {
        ZEL_INFO("Set IO num %d triger intType NULL.", number);
        return 0;
    }
    if (type >= kEdges.size()) {
        ZEL_INFO("Unknow int type.");
        return -1;
    }

    if (!trigger.interrupt.attach(Gpio(number), kEdges[type], callback<COIL_ioIrq>(trigger)))
        return ZEL_FAIL("Fail to request irq for Gpio%d.", number);
    if (!trigger.interrupt.enable()) {
        trigger.interrupt.release();
        return ZEL_FAIL("Fail to enable irq for Gpio%d.", number);
    }
    trigger.type = type;
    ZEL_INFO("Enable irq for CoilGpio %d.", number);
    return 0;
}

int COIL_gpioInit(Coil &coil, const ZEL_CoilCfg &cfg)
{
    coil.state.triggers = listOf(cfg.pins);
    coil.state.debounceMs = cfg.debounceMs;
    coil.state.userWord = cfg.userWord;

    for (u32 i = 0; i < coil.state.triggers.count; ++i) {
        Trigger &trigger = coil.triggers[i];
        trigger.maskBit = 1U << i;
        if (!trigger.pin.claimInput(Gpio(cfg.pins[i]), kPinAttribute))
            return ZEL_FAIL("Fail to request coilGpio %d.", trigger.pin.pin());
        if (cfg.debounceMs != 0 &&
            !trigger.debounce.create(callback<COIL_timerCb>(trigger), JOQ_TIMER_ONE_SHOT, cfg.debounceMs))
            return ZEL_FAIL("Fail to create triger timer!");
        COIL_setTrigerCfg(cfg.pins[i], ZEL_COIL_FALLING);  // the other pins work without this one
    }
    return 0;
}

// ---- Commands ----

// A wake-up may be left over from triggers that were already taken.
std::optional<const Trigger *> awaitTrigger(Site site = {})
{
    const Deadline deadline(kTriggerWaitMs);
    WaitResult waited = WaitResult::Woken;
    std::optional<const Trigger *> trigger = gCoilObj->queue.take();
    while (!trigger && waited == WaitResult::Woken) {
        waited = gCoilObj->queued.wait(deadline.remainingMs());
        trigger = gCoilObj->queue.take();
    }
    if (waited == WaitResult::TimedOut)
        ZEL_WARN_AT(site, "JOQ_kWaitPendTimeout");
    return trigger;
}

// Without the mutex, so that a waiting reader holds nobody up.
int COIL_getTrigerData(CoilTrigerData &data)
{
    for (auto trigger = awaitTrigger(); trigger; trigger = gCoilObj->queue.take()) {
        data.pins[data.count] = (*trigger)->pin.pin();
        data.types[data.count] = (*trigger)->type;
        if (++data.count == ZEL_COIL_MAX_PINS)
            break;
    }
    return data.count != 0 ? 0 : -1;
}

int setTrigger(const CoilPinRequest &request)
{
    const Lock lock(gCoilObj->mutex);
    if (COIL_setTrigerCfg(request.pin, request.value) != 0)
        return ZEL_FAIL("Set triger cfg failed !");
    gCoilObj->queueMode = true;
    return 0;
}

int getState(CoilState &state)
{
    const Lock lock(gCoilObj->mutex);
    state = gCoilObj->state;
    for (u32 i = 0; i < state.triggers.count; ++i)
        state.types[i] = gCoilObj->triggers[i].type;
    return 0;
}

// Here and below, a pin that is not on the list is no error.
int setOutput(const CoilPinRequest &request)
{
    const Lock lock(gCoilObj->mutex);
    return !placeIn(gCoilObj->state.outputs, request.pin) || Gpio(request.pin).set(request.value) ? 0 : -1;
}

int getInput(CoilPinRequest &request)
{
    const Lock lock(gCoilObj->mutex);
    if (!placeIn(gCoilObj->state.inputs, request.pin))
        return 0;
    const std::optional<u32> level = Gpio(request.pin).level();
    if (!level)
        return -1;
    request.value = *level;
    return 0;
}

int takePendingMask(const IoctlArg &arg)
{
    const CoilPendingMask pending{.mask = gCoilObj->pendingMask.exchange(0)};
    const int result = arg.reply(pending);
    ZEL_INFO("ZEL_COIL_TRIGGERIOMASK val 0x%X status %d!", pending.mask, result);
    return result;
}

int COIL_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    switch (command) {
    case ZEL_COIL_SET_TRIGGER:
        return arg.in<CoilPinRequest>(setTrigger);
    case ZEL_COIL_GET_STATE:
        return arg.out<CoilState>(getState);
    case ZEL_COIL_GET_TRIGGERS:
        return arg.out<CoilTrigerData>(COIL_getTrigerData);
    case ZEL_COIL_SET_OUTPUT:
        return arg.in<CoilPinRequest>(setOutput);
    case ZEL_COIL_GET_INPUT:
        return arg.inOut<CoilPinRequest>(getInput);
    case ZEL_COIL_TRIGGERIOMASK:
        return takePendingMask(arg);
    default:
        ZEL_ERROR("command %d is not supported.", command);
        return 0;  // applications rely on it
    }
}

int COIL_open(DeviceFile)
{
    const Lock lock(gCoilObj->mutex);
    gCoilObj->opens.open();
    ZEL_INFO("COIL_open cnt %d", gCoilObj->opens.count());
    return 0;
}

int COIL_release(DeviceFile)
{
    const Lock lock(gCoilObj->mutex);
    ZEL_INFO("COIL_release start %d", gCoilObj->opens.count());
    gCoilObj->opens.release();
    return 0;
}

constexpr DeviceOps kDeviceOps{.open = COIL_open, .release = COIL_release, .ioctl = COIL_ioctl};

}  // namespace

int ZEL_coilInit()
{
    const auto *cfg = cfgRecord<ZEL_CoilCfg>(ModuleId::Coil);
    if (!cfg) {
        ZEL_WARN("Fail to get coil configure.");
        return 0;
    }
    const auto *sdkIo = cfgRecord<ZEL_SdkIoCfg>(ModuleId::SdkIo);
    if (!sdkIo) {
        ZEL_WARN("Fail to get sdkio configure!");
        return 0;
    }

    auto coil = gCoilObj.start();
    coil->state.outputs = listOf(sdkIo->outputs);
    coil->state.inputs = listOf(sdkIo->inputs);
    // Until the device exists, an edge only touches the mask.
    if (COIL_gpioInit(*coil, *cfg) != 0)
        return ZEL_FAIL("Fail to request coilGpio.");
    if (!coil->mutex.create())
        return ZEL_FAIL("Fail to create mutex!");
    if (!coil->queued.create())
        return ZEL_FAIL("Fail to JOQ_kWaitCreate!");
    if (!coil->queue.create(kQueueDepth))
        return ZEL_FAIL("Fail to JOQ_queCreate!");
    if (!coil->device.create("zelCoil", kDeviceOps))
        return ZEL_FAIL("Fail to create cdev");
    ZEL_INFO("success coil init..");
    return coil.commit();
}

int ZEL_coilExit()
{
    gCoilObj.reset();
    ZEL_INFO("success coil exit...");
    return 0;
}

extern "C" int ZEL_getCoilCfg(ZEL_CoilCfg *cfg) { return copyCfgRecord(ModuleId::Coil, cfg) ? 0 : -1; }

}  // namespace zel
