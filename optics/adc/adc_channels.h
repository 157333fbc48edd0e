// The channels of the ADC class: their pins and converters, and what their readings mean.
#pragma once

#include <zel/adc.h>

#include "lib/adc.h"
#include "lib/gpio.h"
#include "lib/log.h"
#include "lib/open_count.h"
#include "optics/adc/adc_chips.h"

namespace zel {

struct AdcChannel {
    // Fails, in silence, while the channel has no open input of the SoC.
    [[nodiscard]] std::optional<u32> read() const { return input.read(); }
    [[nodiscard]] std::optional<u32> readOrLog(Site site = {}) const;

    ZEL_AdcCfg cfg{};
    std::array<Pin, ZEL_ADC_SELECT_PINS> pins;  // a multiplexer's select lines, or else at most one input
    Adc input;
};

// Guarded by the class's mutex. Every read gives nothing when it fails.
class AdcChannels {
public:
    [[nodiscard]] int configure(std::span<const ZEL_AdcCfg> entries);
    [[nodiscard]] std::span<const AdcChannel> all() const { return std::span(channels_).first(count_); }
    [[nodiscard]] const AdcChannel &first() const { return channels_[0]; }  // never opened, when there is none

    [[nodiscard]] int open();
    int release();

    // These read channel 0.
    [[nodiscard]] std::optional<u32> Adc_getValue() const;
    [[nodiscard]] std::optional<u32> Adc_getSmarIrState() const;
    [[nodiscard]] std::optional<u32> Adc_getKeyState() const;

    [[nodiscard]] std::optional<u32> readLoop(u32 input);
    [[nodiscard]] std::optional<u32> readAds111x() const { return ads111x_.ADS111X_getValue(); }

private:
    int openChannel(AdcChannel &channel);
    int closeChannel(u32 index);
    int closeAll();

    std::array<AdcChannel, ZEL_ADC_MAX_CHANNELS> channels_;
    u32 count_ = 0;
    Ads7830 ads7830_;
    Ads111x ads111x_;
    OpenCount opens_;
};

}  // namespace zel
