// The TAVRO transmitter: plain registers, and the two FIFOs of its data channel with the far end of the cable.
#pragma once

#include <deque>

#include "tests/rig/rig.h"

namespace rig {

class Tavro : public I2cRegisterModel {
public:
    static constexpr u32 kAddress = 0x40;
    static constexpr size_t kFifoSize = 64;

    explicit Tavro(u32 interruptPin) : interrupt(interruptPin) { interrupt.drive(true); }

    // Bytes from the far end, a FIFO's worth every 50 ms. What does not fit is lost.
    void receive(const Bytes &bytes)
    {
        const Lock lock;
        const size_t burst = std::min(bytes.size(), kFifoSize);
        incoming.insert(incoming.end(), bytes.begin(), bytes.begin() + std::min(burst, kFifoSize - incoming.size()));
        raiseInterrupt();
        if (burst < bytes.size())
            after(50ms, [this, rest = bytes.slice(burst)] { receive(rest); });
    }

    void raiseInterrupt() const
    {
        interrupt.drive(false);
        interrupt.drive(true);
    }

    Bytes sent;                 // what the transmit FIFO has taken, in order; it sends a byte a millisecond
    std::optional<u8> stuckAt;  // what the transmit count reads, whatever the FIFO holds
    bool babbling = false;      // the receive FIFO never runs dry

protected:
    u8 readRegister(u32 reg) override
    {
        switch (reg) {
        case 0x09:
            return babbling || !incoming.empty() ? 1 : 0;
        case 0x21:
            return stuckAt.value_or(queued());
        case 0x34:
            return babbling ? 255 : incoming.size();
        case 0x35:
            return takeByte();
        default:
            return regs[reg];
        }
    }

    void writeRegister(u32 reg, u8 value) override
    {
        if (reg != 0x20) {
            regs[reg] = value;
        } else if (queued() < kFifoSize) {
            emptyAt = std::max(emptyAt, now()) + 1ms;
            sent.push_back(value);
        }
    }

private:
    [[nodiscard]] size_t queued() const
    {
        return std::chrono::ceil<std::chrono::milliseconds>(std::max(emptyAt - now(), Duration{})).count();
    }

    u8 takeByte()
    {
        if (incoming.empty())
            return 0xee;
        const u8 byte = incoming.front();
        incoming.pop_front();
        return byte;
    }

    Pin interrupt;
    std::deque<u8> incoming;
    Time emptyAt{};
};

}  // namespace rig
