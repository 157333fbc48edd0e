// The SoC's pins, PWM channels, ADC and watchdog. Pin and Pwm are mere numbers, to copy and keep.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tests/rig/bytes.h"
#include "tests/rig/clock.h"

namespace rig {

// The driver changed an output's level, or a pin's direction.
struct PinChange {
    Time time;
    u32 pin;
    bool level;  // on the wire, after the change
    bool isOutput;
    bool moreFollow;  // the next change came in the same write of a bank register, so at the same instant
};

struct PinMux {
    u32 function;
    u32 attribute;
    bool operator==(const PinMux &) const = default;
};

// One of pins 0 to 255. Each starts as an input with 0 on it.
class Pin {
public:
    explicit Pin(u32 number);

    // Puts a level on the pin from outside, which counts while the pin is an input. An edge raises the interrupt if
    // that is enabled. Returns the time of the edge.
    Time drive(bool level) const;

    [[nodiscard]] bool level() const;
    [[nodiscard]] bool isOutput() const;
    [[nodiscard]] bool isClaimed() const;
    // Its last release, numbered among the releases of every pin since the test began; 0 while it has none. A test of
    // the order of a class's releases compares the numbers of its pins.
    [[nodiscard]] u32 released() const;
    [[nodiscard]] bool interruptEnabled() const;
    [[nodiscard]] std::optional<PinMux> mux() const;  // empty until the driver sets it
    [[nodiscard]] u32 driveStrength() const;          // 0 until the driver sets it

    // What the driver did since the test began or clearHistory(). Setting the level that is there is no change.
    [[nodiscard]] std::vector<PinChange> history() const;
    [[nodiscard]] std::string levels() const;                      // the history as "1010", with "z" for an input
    [[nodiscard]] std::vector<Duration> pulses(bool level) const;  // how long each finished stay at the level took
    void clearHistory() const;

    // Until called with false. Linux has no way to fail the write of a level: configure a pin above 255 for that.
    void failClaim(bool fail = true) const;
    void failLevel(bool fail = true) const;      // reading the level, and setting the direction
    void failInterrupt(bool fail = true) const;  // registering it

    u32 number;
};

struct PwmState {
    Time time;  // of the change
    u32 channel;
    bool enabled;
    bool inverted;
    u32 periodNs;
    u32 dutyNs;

    [[nodiscard]] u32 hertz() const;  // rounded
    [[nodiscard]] u32 duty() const;   // in 1/10000, rounded
    // What the wire does: the share of each period for which the pin is high, in 1/10000. Inverted, the duty is the
    // low part. A disabled channel rests at its inactive level, which inverted is high.
    [[nodiscard]] u32 highShare() const;
};

// One of channels 0 to 15.
class Pwm {
public:
    explicit Pwm(u32 channel);

    [[nodiscard]] PwmState state() const;
    [[nodiscard]] bool isClaimed() const;
    [[nodiscard]] std::vector<PwmState> history() const;
    void clearHistory() const;

    // Until called with false.
    void failClaim(bool fail = true) const;
    void failChanges(bool fail = true) const;

    u32 channel;
};

// What vem.ko reaches through the SoC operations.
class Soc {
public:
    // clang-format off
    enum class Op {
        Pinmux, PinDrive, GetBank, UpdateBank, AdcStart, AdcRead, AdcStop,
        WatchdogSetTimeout, WatchdogEnable, WatchdogDisable, WatchdogFeed, WatchdogRemaining,
        CpuAttr, DdrAttr, FlashAttr, MmcAttr, AudioAttr, NetAttr, CpuRevision, CpuId,
        InterruptRequest,  // of a pin, by request_irq(): not vem.ko's own, and Pin::failInterrupt() fails its look-up
    };
    // clang-format on
    static constexpr u32 kAlways = ~0U;
    void fail(Op op, u32 times = kAlways);  // 0 heals it

    // ADC 0 to 15. Reading one that is not running fails.
    struct Adc {
        bool running;
        u32 setting;                  // of the last start
        std::array<u32, 5> settings;  // those it was created with
        u32 reads;
    };
    void setAdc(u32 id, u32 value);  // 0 to 0xffffffff: zero to full scale
    [[nodiscard]] Adc adc(u32 id) const;

    // Expiry is only recorded, and stops the watchdog; the board runs on.
    struct Watchdog {
        bool running = false;
        Duration timeout{};
        std::vector<Time> feeds;
        std::optional<Time> expiredAt;
    };
    [[nodiscard]] Watchdog watchdog() const;

    // All zero until set.
    void setAttributes(Op kind, ByteView bytes);  // Op::CpuAttr to Op::NetAttr
    void setCpuRevision(u32 revision);
    void setCpuId(ByteView id);
};

}  // namespace rig
