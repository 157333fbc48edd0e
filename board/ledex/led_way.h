// What the extended LED module and the ways of driving such an LED share.
#pragma once

#include <zel/led.h>

#include "lib/byte_order.h"
#include "lib/gpio.h"
#include "lib/log.h"
#include "lib/memory.h"
#include "lib/pwm.h"
#include "lib/sync.h"
#include "lib/thread.h"

namespace zel {

class LedWay;

enum class Animation { None, Blink, Breathe, Rotate, Sequence };

constexpr u8 redOf(u32 colour) { return byteOf(colour, 2); }
constexpr u8 greenOf(u32 colour) { return byteOf(colour, 1); }
constexpr u8 blueOf(u32 colour) { return byteOf(colour, 0); }

struct LedExState {
    const ZEL_LedCfgEx *cfg;
    LedWay *way;  // null for an unknown one
    std::array<Pin, ZEL_LED_EX_MAX_PINS> claims;
    Pwm pwm;

    bool lit;
    u32 colour;
    Animation animation;
    u32 countdownMs;  // to the animation's next step
    u32 onMs;         // of blinking
    u32 offMs;
    u32 stepMs;      // of the other animations
    u32 position;    // the level of breathing, or the place of a rotation
    u32 levelCount;  // of breathing
    bool falling;
    u32 elapsedMs;  // on the present pin of a sequence

    ~LedExState()
    {
        if (!pwm.release())
            ZEL_ERROR_AT("ZEL_ledExExit", "VEM_pwmDelete is fail!");
        for (Pin &pin : claims) {
            if (!pin.release())
                ZEL_ERROR_AT("ZEL_ledExExit", "Get gpio failed %u !", pin.pin());
        }
    }

    // The present phase lasts its time first.
    void startBlinking(u32 on, u32 off)
    {
        animation = Animation::Blink;
        onMs = on;
        offMs = off;
        countdownMs = phaseMs();
    }

    [[nodiscard]] u32 phaseMs() const { return lit ? onMs : offMs; }
};

struct LedExList {
    u32 tickMs;
    Buffer<LedExState> leds;
    Mutex mutex;  // guards the LEDs, and is held over every call into a way
};

// One way of driving LEDs. Its calls log their own failures.
class LedWay : Immovable {
public:
    // False for a request that cannot be carried out at all.
    [[nodiscard]] virtual bool accepts(const LedExState &, const LedStateExParam &) const { return true; }
    // The LED has the request's colour already. False when the hardware did not take the request, which the way has
    // logged; an animation's later steps are only logged.
    virtual bool set(LedExState &led, const LedStateExParam &request) = 0;
    // Makes the next step of the LED's animation, and returns how long that lasts.
    virtual u32 advance(LedExState &) { return 0; }

protected:
    ~LedWay() = default;
};

// The thread that animates the LEDs of one way. It sleeps while none is animated.
class Animator : Immovable {
public:
    [[nodiscard]] int start(const char *name, LedExList &list, LedWay &way, Site site = {});
    void wake() const { wanted_.post(); }

private:
    void run();
    bool pass();

    LedExList *list_ = nullptr;
    LedWay *way_ = nullptr;
    Semaphore wanted_;
    Thread thread_;
};

inline void logUnknownState() { ZEL_INFO("The State is not known!"); }

[[nodiscard]] inline int createLedI2cDevice(auto &device, const ZEL_LedI2cCfg &cfg, Site site = {})
{
    return device.create(cfg.bus, cfg.address) ? 0 : ZEL_FAIL_AT(site, "Fail to init I2C Device%d", cfg.address);
}

}  // namespace zel
