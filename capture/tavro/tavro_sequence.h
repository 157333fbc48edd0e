// The register sequences of the video modes.
#pragma once

#include "capture/tavro/tavro.h"

namespace zel::tavro {

struct Step {
    u8 reg;
    u8 value;
    u8 pauseMs = 0;  // after the write
};

// It goes on after a failed write, and tells at the end.
inline bool run(std::span<const Step> steps)
{
    bool written = true;
    for (const Step &step : steps) {
        written &= Tavro_write(step.reg, step.value);
        if (step.pauseMs != 0)
            JOQ_msleep(step.pauseMs);
    }
    return written;
}

// The composite encoders. Each runs under the mutex, and tells whether every write succeeded.
[[nodiscard]] bool programMs7024(bool pal);
[[nodiscard]] bool programGm7122(bool pal);

}  // namespace zel::tavro
