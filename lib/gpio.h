// Pins: the GPIO word of the configuration records, and owners of claims, interrupts and multiplexer settings.
#pragma once

#include <vem.h>

#include "lib/callback.h"
#include "lib/types.h"

namespace zel {

// The other level of a configured one, which may be any number.
constexpr u32 inverse(u32 level) { return level == 0 ? 1 : 0; }

// Names a pin and owns nothing: levels and directions need no claim. The level calls work in any context.
class Gpio {
public:
    constexpr Gpio() = default;
    constexpr explicit Gpio(u32 word) : word_(word) {}

    [[nodiscard]] constexpr bool present() const { return word_ != VEM_GPIO_NONE; }
    [[nodiscard]] constexpr u32 word() const { return word_; }
    [[nodiscard]] constexpr u32 pin() const { return word_ & VEM_GPIO_PIN_MASK; }
    [[nodiscard]] constexpr u32 group() const { return (word_ >> VEM_GPIO_GROUP_SHIFT) & 0x0F; }

    // Most pins are driven without a look at the result, which only a wrong pin number can spoil.
    bool set(u32 level) const { return VEM_gpioSetLevel(pin(), level) == 0; }
    bool setIfPresent(u32 level) const { return !present() || set(level); }
    bool setActive(bool active, u32 activeLevel) const { return set(active ? activeLevel : inverse(activeLevel)); }
    bool setDirection(u32 direction) const { return VEM_gpioSetDirection(pin(), direction) == 0; }

    [[nodiscard]] std::optional<u32> level() const
    {
        u32 level = 0;
        return VEM_gpioGetLevel(pin(), &level) == 0 ? std::optional(level) : std::nullopt;
    }

    [[nodiscard]] bool setDrive(u32 drive) const;

    // Holds the level for a time and then drives its inverse. It sleeps.
    bool pulse(u32 level, u32 widthMs) const;

private:
    u32 word_ = VEM_GPIO_NONE;
};

// A claim on a pin. Releasing it leaves direction and level as they are. It names its pin even after a failed claim.
class Pin : public Gpio {
public:
    constexpr Pin() = default;
    Pin(Pin &&other) noexcept : Gpio(other), claimed_(std::exchange(other.claimed_, false)) {}
    Pin &operator=(Pin &&other) noexcept;
    ~Pin() { release(); }

    [[nodiscard]] bool claimInput(Gpio gpio, u32 attribute = 0) { return claim(gpio, VEM_GPIO_INPUT, attribute); }
    // The pin keeps its present level.
    [[nodiscard]] bool claimOutput(Gpio gpio, u32 attribute = 0) { return claim(gpio, VEM_GPIO_OUTPUT, attribute); }
    [[nodiscard]] bool claim(Gpio gpio, u32 direction, u32 attribute = 0);
    bool release();

    [[nodiscard]] bool claimed() const { return claimed_; }

private:
    bool claimed_ = false;
};

// A handler on a pin's edges. It runs in a thread, may sleep, and is off until enable(). Releasing waits for it.
class PinInterrupt : Immovable {
public:
    constexpr PinInterrupt() = default;
    ~PinInterrupt() { release(); }

    [[nodiscard]] bool attach(Gpio gpio, u32 trigger, Callback handler);
    bool release();

    // These two work in any context, the handler's included, and do not nest.
    bool enable() const { return *this && VEM_gpioEnableInt(gpio_.pin()) == 0; }
    bool disable() const { return *this && VEM_gpioDisableInt(gpio_.pin()) == 0; }
    [[nodiscard]] bool setTrigger(u32 trigger) const
    {
        return *this && VEM_gpioChangeIntType(gpio_.pin(), trigger) == 0;
    }

    explicit operator bool() const { return gpio_.present(); }

private:
    Gpio gpio_;
    Callback handler_;
};

// A claim on a pin's multiplexer.
class PinMux : Immovable {
public:
    constexpr PinMux() = default;
    ~PinMux() { release(); }

    [[nodiscard]] bool claim(u32 pin, u32 function = 0, u16 attribute = 0);
    [[nodiscard]] bool select(u32 function, u16 attribute = 0) const;
    bool release();

private:
    std::optional<u32> pin_;
};

}  // namespace zel
