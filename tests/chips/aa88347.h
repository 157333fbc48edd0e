// The AA88347 DAC: a 12-bit shift register that is latched when the chip is deselected.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

class Aa88347 : public SpiModel {
public:
    void onDeselect(ByteView sent) override
    {
        if (sent.size() < 2)
            return;
        // The address comes first, with its lowest bit leading.
        u32 channel = 0;
        for (u32 bit = 0; bit < 4; ++bit)
            channel = channel << 1 | (sent[sent.size() - 2] >> bit & 1);
        if (channel >= 1 && channel <= 8)
            outputs[channel - 1] = sent.back();
    }

    [[nodiscard]] u8 output(u32 channel) const { return outputs.at(channel - 1); }

    Bytes outputs = Bytes(8);
};

}  // namespace rig
