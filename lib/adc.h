// The owner of an input of the SoC's analogue-to-digital converter.
#pragma once

#include <vem.h>

#include "lib/handle.h"

namespace zel {

// Releasing it stops it.
class Adc : public Handle<VEM_Adc, VEM_adcDelete> {
public:
    [[nodiscard]] bool create(const VEM_AdcParams &params) { return VEM_adcCreate(&params, slot()) == 0; }
    [[nodiscard]] bool start(u32 setting) const { return VEM_adcStart(get(), setting) == 0; }
    [[nodiscard]] bool stop() const { return VEM_adcStop(get()) == 0; }

    // 0 to 0xFFFFFFFF: zero to full scale. It fails on an input that was not created.
    [[nodiscard]] std::optional<u32> read() const
    {
        u32 value = 0;
        return VEM_adcGetVolt(get(), &value) == 0 ? std::optional(value) : std::nullopt;
    }
};

}  // namespace zel
