// What the drivers of the thermal arrays have in common. Each call that can fail logs why.
#pragma once

#include <zel/radiometry.h>

#include "lib/i2c.h"
#include "lib/log.h"
#include "lib/memory.h"

namespace zel {

[[nodiscard]] bool radioEntrySuits(const ZEL_RadioCfg &cfg, u32 moduleType, Site site = {});
[[nodiscard]] bool radioCreateDevice(I2cDevice &device, const VEM_I2cDevParams &params, Site site = {});

// For a request without a buffer or with too short a one. Returns -1.
int radioRefuseBuffer(Site site = {});

// The block in which a read gathers its reply.
class RadioReply {
public:
    [[nodiscard]] bool allocate(Site site = {});

    // Starts a reply of `count` bytes, at most ZEL_RADIO_MAX_DATA. All is cleared, since all goes to the caller.
    RadioMetryDataBlock &begin(u32 count);
    [[nodiscard]] int sendTo(ZelUserAddress buffer, Site site = {}) const;

private:
    Box<RadioMetryDataBlock> block_;
};

}  // namespace zel
