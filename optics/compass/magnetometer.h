// What the magnetometers have in common.
#pragma once

#include <zel/compass.h>

#include "lib/byte_order.h"
#include "lib/gpio.h"
#include "lib/logged_registers.h"
#include "lib/module_state.h"

namespace zel {

struct Magnetometer {
    static constexpr u32 kStartUpMs = 200;

    void leaveReset() const
    {
        reset.set(1);
        JOQ_msleep(kStartUpMs);
    }

    // Reads Length bytes, of which the first three words are the axes.
    template <u32 Length>
    [[nodiscard]] int readAxes(u8 reg, CompassData &data, Site site = {}) const
    {
        static_assert(Length >= 3 * sizeof(s16));
        std::array<u8, Length> buffer{};
        if (!regs.read(reg, buffer, site))
            return -1;
        const Bytes bytes(buffer);
        data.x = loadLe16(bytes);
        data.y = loadLe16(bytes.subspan(2));
        data.z = loadLe16(bytes.subspan(4));
        return 0;
    }

    Pin reset;
    LoggedRegisters regs;
};

// By port id. Each exists while its port is open.
using Magnetometers = std::array<ModuleState<Magnetometer>, ZEL_COMPASS_MAX_PORTS>;

}  // namespace zel
