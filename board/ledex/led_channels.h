// Extended LEDs on the channels of an 18-channel constant-current driver.
#pragma once

#include "board/ledex/led_way.h"
#include "lib/i2c.h"

namespace zel {

class ChannelLeds final : public LedWay {
public:
    [[nodiscard]] static bool isValid(const ZEL_LedI2cCfg &cfg);

    // The first of these LEDs names the chip and its brightness.
    [[nodiscard]] int start(LedExList &list, const ZEL_LedCfgEx &first);

    [[nodiscard]] bool accepts(const LedExState &led, const LedStateExParam &request) const override;
    bool set(LedExState &led, const LedStateExParam &request) override;
    u32 advance(LedExState &led) override;

private:
    bool write(u8 reg, u8 value) const;
    // These three are false when a write failed.
    bool writeBrightness(u8 brightness) const;
    bool writeEnables(u32 channels) const;
    bool update() const;
    void startChip(u8 brightness) const;
    void enable(u32 channel, bool on);
    bool show(LedExState &led, bool lit);
    void rotate(LedExState &led);

    I2cDevice device_;
    u8 refreshBrightness_ = 0;  // for the product that sets the chip up at every update
    u32 enabled_ = 0;           // a bit for each channel
    Animator animator_;
};

}  // namespace zel
