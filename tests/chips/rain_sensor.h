// The rain sensor, which has no registers and takes no writes.
#pragma once

#include <algorithm>

#include "tests/rig/rig.h"

namespace rig {

class RainSensor : public I2cModel {
public:
    bool onWrite(ByteView) override { return false; }
    bool onRead(std::span<u8> data) override
    {
        std::copy_n(reply.begin(), std::min(reply.size(), data.size()), data.begin());
        return true;
    }

    Bytes reply = hex("00 00 00");
};

}  // namespace rig
