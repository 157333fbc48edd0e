// Pins, PWM channels and the SoC operations, as a test sees them.
#include "tests/rig/soc.h"

#include <algorithm>

#include "tests/rig/machine.h"

namespace rig {
namespace {

// Op values index the shared state's arrays directly, so both enumerations must keep the same
// order. These checks catch an operation added or moved on one side only.
static_assert(static_cast<int>(Soc::Op::CpuAttr) == RIG_OP_FIRST_ATTR);
static_assert(static_cast<int>(Soc::Op::CpuId) == RIG_OP_CPU_ID);
static_assert(static_cast<int>(Soc::Op::InterruptRequest) == RIG_OP_INTERRUPT_REQUEST);
static_assert(Soc::kAlways == RIG_ALWAYS);

rig_state &socState() { return Machine::get().shared->state; }

Machine::Wiring &wiring() { return Machine::get().wiring; }

// Hands the number back so that it can be checked inside an initialiser or an index. The limit
// itself is refused: with a limit of 16, 15 passes and 16 throws.
u32 below(u32 number, u32 limit, const char *what)
{
    if (number >= limit) {
        throw std::out_of_range(std::string("the rig has no ") + what + " " + std::to_string(number));
    }
    return number;
}

void fill(std::span<u8> field, ByteView bytes)
{
    // Builds a whole field first and copies all of it, so nothing of an earlier, longer value
    // survives a shorter one.
    std::ranges::copy(Bytes(field.size()).put(0, bytes).slice(0, field.size()), field.begin());
}

}  // namespace

Pin::Pin(u32 number) : number(below(number, RIG_PINS, "pin")) {}

Time Pin::drive(bool level) const
{
    rig_drive request{.time_ns = 0, .pin = number, .level = level};
    Machine::get().control(RIG_DRIVE, &request, "drive a pin");
    // The control call writes the edge's time into the request, so it is read only afterwards.
    return Time(request.time_ns);
}

bool Pin::level() const
{
    const Lock lock;
    const rig_pin &pin = socState().pins[number];
    // An output shows what the driver latched, an input what drive() put there.
    return (pin.is_output != 0 ? pin.latch : pin.outside) != 0;
}

bool Pin::isOutput() const { return socState().pins[number].is_output != 0; }

bool Pin::isClaimed() const { return socState().pins[number].claimed != 0; }

// Relaxed, as only the number itself is wanted: it promises nothing about the order in which the
// pin's other fields are seen.
u32 Pin::released() const { return __atomic_load_n(&socState().pins[number].released, __ATOMIC_RELAXED); }

bool Pin::interruptEnabled() const { return socState().pins[number].irq_enabled != 0; }

std::optional<PinMux> Pin::mux() const
{
    const rig_pin &pin = socState().pins[number];
    // The flag tells a pin set to function 0 from one that was never set.
    return pin.muxed != 0 ? std::optional(PinMux{pin.function, pin.attribute}) : std::nullopt;
}

u32 Pin::driveStrength() const { return socState().pins[number].strength; }

std::vector<PinChange> Pin::history() const
{
    const Lock lock;
    // Looking up a pin without a history inserts an empty one, so even this read changes the
    // container and needs the Lock.
    return wiring().pinHistory[number];
}

std::string Pin::levels() const
{
    std::string text;
    for (const PinChange &change : history()) {
        text += change.isOutput ? static_cast<char>('0' + change.level) : 'z';
    }
    return text;
}

// A stay lasts from one change to the next, so the one still running is left out. With high at 5
// ms, low at 8 ms and high at 9 ms, pulses(true) gives 3 ms and pulses(false) 1 ms. Turning the
// pin into an input also ends a stay.
std::vector<Duration> Pin::pulses(bool level) const
{
    const std::vector<PinChange> changes = history();
    std::vector<Duration> widths;
    for (size_t i = 1; i < changes.size(); ++i) {
        if (changes[i - 1].isOutput && changes[i - 1].level == level) {
            widths.push_back(changes[i].time - changes[i - 1].time);
        }
    }
    return widths;
}

void Pin::clearHistory() const
{
    const Lock lock;
    // This forgets the start of the current stay too, so pulses() will not count that stay when it
    // ends.
    wiring().pinHistory.erase(number);
}

void Pin::failClaim(bool fail) const { socState().pins[number].fail_claim = fail; }

void Pin::failLevel(bool fail) const { socState().pins[number].fail_level = fail; }

void Pin::failInterrupt(bool fail) const { socState().pins[number].fail_irq = fail; }

// Adding half the divisor rounds to the nearest: 15000 ns gives 1000007500 / 15000 = 66667 Hz. A
// period of 0 gives 0 instead of a division by zero.
u32 PwmState::hertz() const { return periodNs == 0 ? 0 : (std::nano::den + periodNs / 2) / periodNs; }

// Widened first, because the product passes 32 bits from a duty of 429497 ns on.
u32 PwmState::duty() const { return periodNs == 0 ? 0 : (u64{dutyNs} * 10000 + periodNs / 2) / periodNs; }

u32 PwmState::highShare() const
{
    const u32 active = enabled ? duty() : 0;
    // Inverted, a duty of 2500 gives 7500, and a disabled channel gives 10000.
    return inverted ? 10000 - active : active;
}

Pwm::Pwm(u32 channel) : channel(below(channel, RIG_PWMS, "PWM channel")) {}

PwmState Pwm::state() const
{
    const Lock lock;
    PwmState state = wiring().pwmStates[channel];
    // Set here so that a channel with no recorded change still carries its own number.
    state.channel = channel;
    return state;
}

bool Pwm::isClaimed() const { return socState().pwms[channel].claimed != 0; }

std::vector<PwmState> Pwm::history() const
{
    const Lock lock;
    return wiring().pwmHistory[channel];
}

void Pwm::clearHistory() const
{
    const Lock lock;
    wiring().pwmHistory.erase(channel);
}

void Pwm::failClaim(bool fail) const { socState().pwms[channel].fail_claim = fail; }

void Pwm::failChanges(bool fail) const { socState().pwms[channel].fail_changes = fail; }

// Replaces the count that was left rather than adding to it.
void Soc::fail(Op op, u32 times) { socState().failures_left[static_cast<int>(op)] = times; }

void Soc::setAdc(u32 id, u32 value) { socState().adcs[below(id, RIG_ADCS, "ADC")].value = value; }

Soc::Adc Soc::adc(u32 id) const
{
    const rig_adc &adc = socState().adcs[below(id, RIG_ADCS, "ADC")];
    return {adc.running != 0, adc.setting, std::to_array(adc.settings), adc.reads};
}

Soc::Watchdog Soc::watchdog() const
{
    // The feeds and the expiry come from the wiring, the running flag and timeout from the shared
    // state; the result joins both in a copy.
    const Lock lock;
    Watchdog watchdog = wiring().watchdog;
    watchdog.running = socState().watchdog_running != 0;
    watchdog.timeout = std::chrono::milliseconds(socState().watchdog_timeout_ms);
    return watchdog;
}

void Soc::setAttributes(Op kind, ByteView bytes)
{
    // CpuAttr becomes index 0 and NetAttr 5. An earlier operation wraps round, as Pinmux does from
    // 0 - 12 to 4294967284, and below() refuses it.
    fill(socState().attributes[below(static_cast<u32>(kind) - RIG_OP_FIRST_ATTR, RIG_ATTR_KINDS, "attributes")], bytes);
}

void Soc::setCpuRevision(u32 revision) { socState().cpu_revision = revision; }

void Soc::setCpuId(ByteView id) { fill(socState().cpu_id, id); }

}  // namespace rig
