// The SC16IS752 and WK2168 UART bridges: board.attach<OnI2c<Sc16is752>>(bus, address, interruptPin).
#pragma once

#include <deque>

#include "tests/rig/rig.h"

namespace rig {

// The far ends of two lines, on which bytes take no time, eight pins, and an interrupt line that is active low.
class UartBridge {
public:
    // One channel as its far end sees it: fifo holds bytes waiting for the driver to read, and
    // sent collects what the driver wrote, in order.
    struct Line {
        std::deque<u8> fifo;
        Bytes sent;
        u8 errors = 0;  // as the chip's status register shows them
        // The models read this flag but do not set it; a test does. It takes the 0x60 bits from
        // the SC16IS752's register 5 and makes the WK2168's register 9 read 1.
        bool stalled = false;
    };

    // Starts the line high, the idle level, which matches wasAsking being false; updateInterrupt()
    // then has to act on changes alone.
    explicit UartBridge(u32 interruptPin) : interruptPin(interruptPin) { Pin(interruptPin).drive(true); }
    virtual ~UartBridge() = default;

    // Error bits are ORed in, so earlier ones stay until the chip's own rules clear them. Empty
    // data with an error reports just the error.
    void receive(u32 channel, ByteView data, u8 errors = 0)
    {
        const Lock lock;
        lines[channel].fifo.insert(lines[channel].fifo.end(), data.begin(), data.end());
        lines[channel].errors |= errors;
        updateInterrupt();
    }

    std::array<Line, 2> lines;
    u8 pins = 0;
    u8 outputs = 0;

protected:
    // Must not change state: updateInterrupt() calls it, and so do reads of the status registers.
    [[nodiscard]] virtual bool isAsking(u32 channel) const = 0;

    void updateInterrupt()
    {
        // Both channels share one line, so it stays low while either still asks; emptying channel
        // 0 does not raise it if channel 1 has data.
        const bool asking = isAsking(0) || isAsking(1);
        // Stores the new state and compares it with the old in one step, so the pin is driven on a
        // change and makes no extra edges.
        if (std::exchange(wasAsking, asking) != asking)
            Pin(interruptPin).drive(!asking);
    }

    // An empty FIFO yields 0, the same as a received zero byte, so a reader has to look at the
    // status or the count first.
    u8 takeByte(u32 channel)
    {
        std::deque<u8> &fifo = lines[channel].fifo;
        if (fifo.empty())
            return 0;
        const u8 byte = fifo.front();
        fifo.pop_front();
        return byte;
    }

    // Leaves sent and the interrupt line as they are; the transaction that caused the reset
    // updates the line at its end.
    void resetReceiver(u32 channel)
    {
        lines[channel].fifo.clear();
        lines[channel].errors = 0;
    }

private:
    u32 interruptPin;
    bool wasAsking = false;
};

class Sc16is752 : public UartBridge {
public:
    using UartBridge::UartBridge;

    struct Uart {
        // Registers without behaviour of their own; divisor is a second bank that hides registers
        // 0 and 1 while bit 7 of register 3 is set.
        std::array<u8, 16> regs{};
        std::array<u8, 2> divisor{};
    };
    std::array<Uart, 2> uarts;

protected:
    static bool isRead(u8 command) { return (command & 0x80) != 0; }

    u8 read(u8 command)
    {
        // The register is in bits 3 to 6 and the channel in bit 1: command 0x9a reads register 3
        // of channel 1.
        const u32 reg = command >> 3 & 15;
        const u32 channel = command >> 1 & 1;
        const Line &line = lines[channel];
        // Comes before the switch, or a divisor read at register 0 would take a byte from the
        // FIFO.
        if (isLatched(reg, channel))
            return uarts[channel].divisor[reg];
        switch (reg) {
        case 0:
            return takeByte(channel);
        case 2:
            // Errors outrank data: with both pending and enabled this gives 0xc6 until register 5
            // is read, and 0xcc after that.
            return !isAsking(channel) ? 0xc1 : line.errors != 0 ? 0xc6 : 0xcc;
        case 5:
            // Reading clears the errors. With error 0x02 and one byte waiting, the first read
            // gives 0x63 and the next 0x61.
            return (line.stalled ? 0 : 0x60) | std::exchange(lines[channel].errors, 0) | !line.fifo.empty();
        case 11:
            return pins;
        default:
            return uarts[channel].regs[reg];
        }
    }

    void write(u8 command, u8 value)
    {
        const u32 reg = command >> 3 & 15;
        const u32 channel = command >> 1 & 1;
        if (isLatched(reg, channel))
            uarts[channel].divisor[reg] = value;
        else if (reg == 0)
            lines[channel].sent.push_back(value);
        else if (reg == 2 && (value & 0x02) != 0)
            resetReceiver(channel);
        else if (reg == 10)
            outputs = value;
        else if (reg == 11)
            pins = value;
        else
            uarts[channel].regs[reg] = value;
    }

    [[nodiscard]] bool isAsking(u32 channel) const override
    {
        const u8 ier = uarts[channel].regs[1];
        return ((ier & 1) != 0 && !lines[channel].fifo.empty()) || ((ier & 4) != 0 && lines[channel].errors != 0);
    }

private:
    // Covers just registers 0 and 1, so register 3 stays reachable to switch the latch off again.
    [[nodiscard]] bool isLatched(u32 reg, u32 channel) const { return reg < 2 && (uarts[channel].regs[3] & 0x80) != 0; }
};

class Wk2168 : public UartBridge {
public:
    using UartBridge::UartBridge;

    struct Uart {
        u8 page = 0;
        std::array<std::array<u8, 16>, 2> regs{};
    };
    std::array<Uart, 2> uarts;
    u8 enabledInterrupts = 0;

protected:
    static bool isRead(u8 command) { return (command & 0x40) != 0; }

    u8 read(u8 command)
    {
        const u32 reg = command & 15;
        const u32 channel = command >> 4 & 1;
        const Line &line = lines[channel];
        const Uart &uart = uarts[channel];
        // FIFO commands have both top bits set, and their low bits name no register, so they are
        // sorted out before the register decoding.
        if (command >= 0xc0)
            return takeByte(channel);
        // Compared as a whole command because this register belongs to the chip, though its bits
        // would also decode as register 1 of channel 1. Bit n stands for channel n.
        if (command == 0x51)
            return isAsking(0) | isAsking(1) << 1;
        if (command == 0x71)
            return pins;
        // The special registers exist on page 0; on page 1 the selector becomes 0, which has no
        // case, and the plain bank answers.
        switch (uart.page == 0 ? reg : 0) {
        case 8:
            return (line.fifo.empty() ? 0 : 0x02) | (line.errors != 0 ? 0x80 : 0);
        case 9:
            return line.stalled;
        case 10:
            // The result is a u8, so 256 waiting bytes read as 0 here while register 8 still shows
            // 0x02.
            return line.fifo.size();
        case 11:
            // Unlike the SC16IS752, reading leaves the errors in place; a receiver reset clears
            // them.
            return line.errors | (line.fifo.empty() ? 0 : 0x08);
        default:
            return uart.regs[uart.page][reg];
        }
    }

    void write(u8 command, u8 value)
    {
        const u32 reg = command & 15;
        const u32 channel = command >> 4 & 1;
        Uart &uart = uarts[channel];
        if (command >= 0x80) {
            lines[channel].sent.push_back(value);
        } else if (command == 0x10) {
            enabledInterrupts = value;
        } else if (command == 0x21) {
            outputs = value;
        } else if (command == 0x31) {
            pins = value;
        } else if (reg == 3) {
            // Handled on both pages, as otherwise there would be no way back from page 1.
            uart.page = value & 1;
        } else if (reg == 6 && uart.page == 0) {
            uart.regs[0][reg] = value & 0xfc;  // the reset bits clear themselves
            if ((value & 1) != 0)
                resetReceiver(channel);
        } else {
            uart.regs[uart.page][reg] = value;
        }
    }

    [[nodiscard]] bool isAsking(u32 channel) const override
    {
        // The chip-wide enable bit gates the channel's own enables: with it clear, neither data
        // nor errors ask.
        const u8 sier = (enabledInterrupts >> channel & 1) != 0 ? uarts[channel].regs[0][7] : 0;
        return ((sier & 3) != 0 && !lines[channel].fifo.empty()) || ((sier & 0x80) != 0 && lines[channel].errors != 0);
    }
};

template <typename Chip>
class OnI2c : public I2cModel, public Chip {
public:
    using Chip::Chip;

    bool onTransaction(std::span<I2cMessage> messages) override
    {
        // The first message starts with the command byte. A read puts its one byte into the last
        // message; a write takes its value from the second byte of the first.
        const Bytes &request = messages[0].data;
        if (Chip::isRead(request.at(0)))
            messages.back().data.at(0) = Chip::read(request[0]);
        else
            Chip::write(request[0], request.at(1));
        // Follows the access because the access may change the answer: taking the last byte raises
        // the line, and enabling an interrupt with data waiting lowers it.
        Chip::updateInterrupt();
        return true;
    }
};

template <typename Chip>
class OnSpi : public SpiModel, public Chip {
public:
    using Chip::Chip;

    u8 onByte(ByteView sent) override
    {
        // A register access is two bytes, a command and then a value or a filler; other positions
        // get 0xff and do nothing.
        if (sent.size() != 2)
            return 0xff;
        if (Chip::isRead(sent[0]))
            return Chip::read(sent[0]);
        Chip::write(sent[0], sent[1]);
        return 0xff;
    }

    // The line moves once the chip is deselected, not in the middle of a transfer.
    void onDeselect(ByteView /*sent*/) override { Chip::updateInterrupt(); }
};

}  // namespace rig
