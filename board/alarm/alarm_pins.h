// The pins of one list of an alarm record.
#pragma once

#include <zel/alarm.h>

#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/log.h"

namespace zel {

inline std::span<const u16> listedPins(std::span<const u16> words)
{
    return untilEndMark(words, [](u16 word) { return !Gpio(word).present(); });
}

// Goes through all of them. False when any release failed.
inline bool releaseAll(std::span<Pin> pins)
{
    return std::ranges::count_if(pins, [](Pin &pin) { return !pin.release(); }) == 0;
}

// Holds the list up to the first pin that could not be claimed.
class AlarmPins {
public:
    // Calls prepare(pin, position) after each claim.
    [[nodiscard]] int claim(std::span<const u16> words, u32 direction, auto prepare, Site site = {})
    {
        for (const u16 word : listedPins(words)) {
            Pin &pin = pins_[count_];
            if (!pin.claim(Gpio(word), direction))
                return ZEL_FAIL_AT(site, "Get gpio %u failed !", pin.pin());
            prepare(pin, count_++);
        }
        return 0;
    }

    [[nodiscard]] int claim(std::span<const u16> words, u32 direction, Site site = {})
    {
        const auto leaveAlone = [](const Gpio &, u32) {};
        return claim(words, direction, leaveAlone, site);
    }

    bool release() { return releaseAll(pins_); }

    [[nodiscard]] u32 size() const { return count_; }
    const Gpio &operator[](u32 position) const { return pins_[position]; }

private:
    std::array<Pin, ZEL_ALARM_MAX_PINS> pins_;
    u32 count_ = 0;
};

}  // namespace zel
