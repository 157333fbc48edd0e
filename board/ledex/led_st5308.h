// Extended LEDs behind an ST5308 microcontroller, which runs their animations itself.
#pragma once

#include "board/ledex/led_way.h"
#include "lib/i2c.h"

namespace zel {

class St5308 final : public LedWay {
public:
    // The first of these LEDs names the chip.
    [[nodiscard]] int start(const LedExList &list, const ZEL_LedI2cCfg &cfg);

    bool set(LedExState &led, const LedStateExParam &request) override;

private:
    enum class Health { Well, Restarted, Garbled, Silent };

    [[nodiscard]] bool send(const LedStateExParam &request);
    [[nodiscard]] bool read(u8 reg, MutableBytes reply, u32 attempt) const;
    Health readHealth(u32 attempt);
    bool checkHealth();
    void supervise();

    Mutex mutex_;  // guards the next three, for a whole exchange; taken after the list's
    I2cDevice device_;
    u8 freeSpace_ = 15;        // for frames, as last reported
    LedStateExParam saved_{};  // the last request that the chip accepted
    Thread thread_;
};

}  // namespace zel
