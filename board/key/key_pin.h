// What the two kinds of key on a GPIO pin share.
#pragma once

#include <zel/key.h>

#include "lib/gpio.h"
#include "lib/log.h"

namespace zel {

// Its calls log their failures.
class KeyPin {
public:
    [[nodiscard]] static bool isConfigured(const ZEL_KeyItem &item);

    ~KeyPin();
    [[nodiscard]] bool open(const ZEL_KeyItem &item, Site site = {});

    [[nodiscard]] const ZEL_KeyItem &item() const { return item_; }
    [[nodiscard]] Gpio gpio() const { return Gpio(item_.gpio); }
    // Queues the event that the level stands for.
    void report(u32 level) const;

private:
    ZEL_KeyItem item_{};
    Pin claim_;
};

}  // namespace zel
