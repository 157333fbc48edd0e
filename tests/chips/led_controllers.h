// The two LED controllers on I2C.
#pragma once

#include <numeric>

#include "tests/rig/rig.h"

namespace rig {

// A microcontroller that is sent whole requests, and is asked for their outcome and for its health.
class St5308 : public I2cModel {
public:
    bool onWrite(ByteView data) override
    {
        if (data.size() == 1)
            asked = data[0];
        else
            requests.emplace_back(data);
        return true;
    }

    bool onRead(std::span<u8> data) override
    {
        Bytes reply{0x66, acknowledges, 0x01, 0x00, 0x69};
        if (asked == 0) {
            reply = {0x66, 0x00, 0x00, std::exchange(restarted, false) ? u8{8} : u8{0}, 0x01, freeSpace};
            reply.push_back(std::accumulate(reply.begin(), reply.end(), 0));
        }
        std::copy_n(reply.begin(), std::min(reply.size(), data.size()), data.begin());
        return true;
    }

    Frames requests;
    bool acknowledges = true;
    bool restarted = false;
    u8 freeSpace = 15;

private:
    u8 asked = 0;
};

// An 18-channel driver. Its enable bits take effect at a write of the update register.
class LedChannels : public I2cRegisterModel {
public:
    struct Update {
        Time time;
        u32 lit;  // a bit for each channel
    };
    std::vector<Update> updates;

protected:
    void writeRegister(u32 reg, u8 value) override
    {
        if (reg == 0x17)
            regs = Bytes(regs.size());
        regs[reg] = value;
        if (reg == 0x16)
            updates.push_back({now(), regs[0] == 1 ? u32(regs[0x13] | regs[0x14] << 6 | regs[0x15] << 12) : 0});
    }
};

}  // namespace rig
