// Pins, their interrupts and their multiplexers.
#include "lib/gpio.h"

namespace zel {

bool Gpio::setDrive(u32 drive) const
{
    const VEM_GpioAttribute attribute{.drive = drive};
    return VEM_gpioSetAttribute(pin(), &attribute) == 0;
}

bool Gpio::pulse(u32 level, u32 widthMs) const
{
    const bool started = set(level);
    JOQ_msleep(widthMs);
    // The inverse level is driven even when the first call failed. With set() on the left of &&,
    // that failure cannot skip it; it only turns the result false.
    return set(inverse(level)) && started;
}

Pin &Pin::operator=(Pin &&other) noexcept
{
    if (this != &other) {
        // Has to come before the word is replaced, since release() finds the pin to give back
        // through it. The other pin keeps its word but loses its claim, so its destructor gives
        // nothing back.
        release();
        Gpio::operator=(other);
        claimed_ = std::exchange(other.claimed_, false);
    }
    return *this;
}

bool Pin::claim(Gpio gpio, u32 direction, u32 attribute)
{
    release();
    Gpio::operator=(gpio);
    const VEM_GpioRequest request{.direction = direction, .group = group(), .attribute = attribute};
    claimed_ = VEM_gpioGetPin(pin(), &request) == 0;
    return claimed_;
}

// The claim is dropped before the platform is asked, so a refused release is not tried again and a
// second call returns true.
bool Pin::release() { return !std::exchange(claimed_, false) || VEM_gpioPutPin(pin()) == 0; }

bool PinInterrupt::attach(Gpio gpio, u32 trigger, Callback handler)
{
    release();
    // The platform gets the address of this member, not of the parameter, so it must be filled
    // before registration and stay in place until release().
    handler_ = handler;
    const VEM_GpioIntParams params{
        .trigger = trigger,
        .handler = [](u32, u32, void *callback) { (*static_cast<Callback *>(callback))(); },
        .argument = &handler_,
    };
    if (VEM_gpioRegInt(gpio.pin(), &params) != 0)
        return false;
    // A present pin is what marks this object as attached, so it is stored only after success;
    // otherwise release() would unregister a handler that was never registered.
    gpio_ = gpio;
    return true;
}

bool PinInterrupt::release()
{
    const bool released = !*this || VEM_gpioUnregInt(gpio_.pin()) == 0;
    // Cleared only after unregistering, which waits for a running handler: until then that handler
    // may still call enable() or disable(), and both need the pin.
    gpio_ = {};
    return released;
}

bool PinMux::claim(u32 pin, u32 function, u16 attribute)
{
    release();
    if (VEM_pinmuxGetPin(pin, function, attribute, 0) == 0)
        pin_ = pin;
    return pin_.has_value();
}

bool PinMux::select(u32 function, u16 attribute) const
{
    const VEM_PinmuxValue value{function, attribute};
    return pin_ && VEM_pinmuxSetVal(*pin_, &value) == 0;
}

bool PinMux::release()
{
    const std::optional<u32> pin = std::exchange(pin_, std::nullopt);
    return !pin || VEM_pinmuxPutPin(*pin) == 0;
}

}  // namespace zel
