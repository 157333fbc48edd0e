// The two real-time threads that run the models: one for the events of rig.ko, one for timers and serial lines.
#include "tests/rig/machine.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <sys/timerfd.h>

#include <thread>

namespace rig {
namespace {

// The highest real-time priority that Linux has.
constexpr int kAboveTheDriver = 99;

// Lets isBehind() and catchUp() be called before there is a Machine, without making one.
Machine *instance = nullptr;

void startRealTime(std::thread thread, const char *name)
{
    const sched_param priority{.sched_priority = kAboveTheDriver};
    pthread_setname_np(thread.native_handle(), name);
    // pthread_setschedparam() returns its error instead of setting errno, so it is stored there
    // for must().
    errno = pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &priority);
    must(-errno, "real-time priority");
    thread.detach();
}

}  // namespace

Machine::Machine()
    : device(open("/dev/rig", O_RDWR | O_CLOEXEC), "/dev/rig"),
      timer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK), "timerfd"),
      poller(epoll_create1(EPOLL_CLOEXEC), "epoll")
{
    void *memory = mmap(nullptr, sizeof(rig_shared), PROT_READ | PROT_WRITE, MAP_SHARED, device, 0);
    must(memory == MAP_FAILED ? -1 : 0, "mmap /dev/rig");
    shared = static_cast<rig_shared *>(memory);
    watch(timer, EPOLLIN);
    // Set only once the shared memory is mapped, which isBehind() reads as soon as this is not
    // null, and before the threads start.
    instance = this;
    startRealTime(std::thread(&Machine::serveStream, this), "rig-stream");
    startRealTime(std::thread(&Machine::serveTimersAndLines, this), "rig-timers");
}

Machine &Machine::get()
{
    // Never destroyed, as its threads run until the program ends.
    static auto *const machine = new Machine;
    return *machine;
}

bool Machine::isBehind()
{
    // The acquire pairs with the release in rig_post(), so an event that head counts is fully
    // written. Both are running counts that are reduced only to index the ring, so equal means
    // empty.
    return instance != nullptr && __atomic_load_n(&instance->shared->head, __ATOMIC_ACQUIRE) !=
                                      __atomic_load_n(&instance->shared->tail, __ATOMIC_RELAXED);
}

void Machine::catchUp()
{
    while (isBehind()) {
        rig_shared &shared = *instance->shared;
        instance->dispatch(shared.events[shared.tail % RIG_EVENTS]);
        // Moved on only after the dispatch: until then the kernel cannot reuse the slot, and
        // rig_let_models_answer() goes on waiting for the models to react.
        __atomic_store_n(&shared.tail, shared.tail + 1, __ATOMIC_RELEASE);
    }
}

void Machine::reset()
{
    for (const Address copy : wiring.kernelCopies) {
        control(RIG_FREE, copy, "free");
    }
    // The last first, as a model may refer to an earlier one.
    while (!wiring.models.empty()) {
        wiring.models.pop_back();
    }
    // Also drops the plain pointers to the models just destroyed, and the actions still queued.
    // The Lock, which the caller holds, keeps the threads from using them in between.
    wiring = {};
    control(RIG_RESET, 0, "reset the rig");
}

void Machine::adopt(std::unique_ptr<Model> model, bool watchesPins)
{
    // The pointer is taken before the model is moved from below. The flag makes the kernel side
    // wake the fixture for changes that it would otherwise let pile up.
    if (watchesPins) {
        wiring.pinWatchers.push_back(model.get());
        shared->state.pins_watched = 1;
    }
    wiring.models.push_back(std::move(model));
}

void Machine::addLine(SerialModel &model, const std::string &path)
{
    // The lines are in a std::list, so adding one does not move those already there.
    watch(wiring.lines.emplace_back(model, path).descriptor(), EPOLLIN | EPOLLOUT);
}

// By edge, since a line that is not open reports a hang-up all the time.
void Machine::watch(int descriptor, u32 events)
{
    epoll_event request{.events = events | EPOLLET, .data = {.fd = descriptor}};
    must(epoll_ctl(poller, EPOLL_CTL_ADD, descriptor, &request), "epoll_ctl");
}

// An exception that left the thread's function would end the whole program, so it is kept as a
// problem and the thread carries on.
template <typename Function>
void Machine::runModel(Function function)
{
    const InModel inModel;
    try {
        function();
    } catch (const std::exception &error) {
        wiring.problems.push_back(std::string("a model threw: ") + error.what());
    }
}

void Machine::serveStream()
{
    for (;;) {
        // The result is not looked at: a wait cut short by a signal costs one more round.
        ioctl(device, RIG_WAIT, 0);
        const Lock catchesUp;
    }
}

void Machine::serveTimersAndLines()
{
    for (;;) {
        epoll_event event{};
        if (epoll_wait(poller, &event, 1, -1) != 1) {
            continue;
        }
        const Lock lock;
        // The timer's expiry count is not read. Watched by edge, an old expiry is not reported
        // again, and runDueActions() ends by setting the timer anew.
        if (event.data.fd == timer) {
            runDueActions();
        }
        for (SerialLine &line : wiring.lines) {
            if (line.descriptor() == event.data.fd) {
                runModel([&] { line.pump(); });
            }
        }
    }
}

Timer Machine::schedule(Duration delay, Duration period, std::function<void()> action)
{
    const auto entry = wiring.actions.emplace(now() + delay, Wiring::Action{++lastActionId, period, std::move(action)});
    // Only a new earliest action needs the timer changed. Among actions due at the same time, the
    // new one goes last, so they run in the order they were scheduled.
    if (entry == wiring.actions.begin()) {
        armTimer();
    }
    return Timer(lastActionId);
}

void Machine::runDueActions()
{
    // Taken once, so that actions falling due during the loop wait for the next expiry and cannot
    // keep it going forever.
    const Time start = now();
    while (!wiring.actions.empty() && wiring.actions.begin()->first <= start) {
        // Taken out of the map first, so the running action stays alive even if it schedules or
        // cancels others.
        const auto entry = wiring.actions.extract(wiring.actions.begin());
        const Wiring::Action &action = entry.mapped();
        // Queued before it runs, so that it can cancel itself. Both copies refer to one function object.
        if (action.period != 0ns) {
            // Counted from the time it was due, not from now, so delays do not add up: due at 100
            // ms with a period of 10 ms but run at 103 ms, it is next due at 110 ms. Periods
            // missed before start are made up in the same loop.
            wiring.actions.emplace(entry.key() + action.period, action);
        }
        runModel(action.run);
    }
    armTimer();
}

void Machine::armTimer()
{
    // A time of zero disarms the timer, which suits an empty queue. A time already past makes it
    // expire at once, so an overdue action is not lost.
    const itimerspec next{.it_interval = {},
                          .it_value = toTimespec(wiring.actions.empty() ? 0ns : wiring.actions.begin()->first)};
    must(timerfd_settime(timer, TFD_TIMER_ABSTIME, &next, nullptr), "timerfd_settime");
}

void Machine::dispatch(const rig_event &event)
{
    const Time time(event.time_ns);
    switch (event.kind) {
    case RIG_EVENT_PIN: {
        const PinChange change{time, event.number, event.pin.level != 0, event.pin.is_output != 0,
                               event.pin.more_follow != 0};
        // Recorded before the models hear of it, so a model that looks at the history finds this
        // change there.
        wiring.pinHistory[change.pin].push_back(change);
        for (Model *model : wiring.pinWatchers) {
            runModel([&] { model->onPin(change); });
        }
        break;
    }
    case RIG_EVENT_PWM: {
        const rig_pwm &pwm = event.pwm;
        const PwmState state{time, event.number, pwm.enabled != 0, pwm.inverted != 0, pwm.period_ns, pwm.duty_ns};
        wiring.pwmHistory[state.channel].push_back(state);
        wiring.pwmStates[state.channel] = state;
        for (Model *model : wiring.pinWatchers) {
            runModel([&] { model->onPwm(state); });
        }
        break;
    }
    case RIG_EVENT_I2C:
    case RIG_EVENT_SPI:
        // If the model throws, the assignment does not happen, but the answer below is still sent,
        // so the driver is not left waiting for the time-out. The event's number is the ticket
        // that rig_answer() compares.
        runModel(
            [&] { shared->transfer.result = event.kind == RIG_EVENT_I2C ? transferI2c(time) : transferSpi(time); });
        control(RIG_ANSWER, event.number, "answer a transfer");
        break;
    case RIG_EVENT_SPI_DESELECT:
        runModel([&] { deselectSpi(); });
        control(RIG_ANSWER, event.number, "answer a transfer");
        break;
    case RIG_EVENT_CALL:
        wiring.calls[event.call.name].push_back({time, std::to_array(event.call.args)});
        // The first argument is the fault's number. As the faults are a set, one written twice is
        // gone after a single removal.
        if (std::string_view(event.call.name) == "TIB_DrvWriteSimp") {
            wiring.faults.insert(event.call.args[0]);
        } else if (std::string_view(event.call.name) == "TIB_DrvRemoveSimp") {
            wiring.faults.erase(event.call.args[0]);
        }
        break;
    case RIG_EVENT_WATCHDOG_FED:
        wiring.watchdog.feeds.push_back(time);
        break;
    case RIG_EVENT_WATCHDOG_EXPIRED:
        // Keeps the first expiry; later ones do not replace it.
        wiring.watchdog.expiredAt = wiring.watchdog.expiredAt.value_or(time);
        break;
    }
}

Timer after(Duration delay, std::function<void()> action)
{
    const Lock lock;
    return Machine::get().schedule(delay, 0ns, std::move(action));
}

Timer every(Duration period, std::function<void()> action)
{
    const Lock lock;
    // runDueActions() queues a copy of a periodic action before running it. Without the shared
    // pointer, each copy would have its own captured variables, and a counter in the action would
    // start from the same value at every run.
    const auto common = std::make_shared<std::function<void()>>(std::move(action));
    return Machine::get().schedule(period, period, [common] { (*common)(); });
}

void Timer::cancel()
{
    const Lock lock;
    // Does nothing if the action has already run for the last time. The timer may stay armed for a
    // cancelled action; it then finds nothing due and is set for the next one.
    std::erase_if(Machine::get().wiring.actions, [this](const auto &entry) { return entry.second.id == id; });
}

}  // namespace rig
