// The serial line to the generic microcontroller, with the direction pin of its RS-485 transceiver if it has one.
#pragma once

#include <zel/mcu.h>

#include "lib/sync.h"
#include "lib/tty.h"

namespace zel {

// One writer at a time; a reader may run beside it. Each call gives 0 or a negative result.
class McuUartPort {
public:
    static constexpr int kTimedOut = -2;

    [[nodiscard]] int MCUUART_pinInit(const McuUartCfg &cfg);
    // Opens the line, or opens it anew. Nobody else may be using the port.
    [[nodiscard]] int MCUUART_uartCfg(const ZelSerialLine &line);

    // All of the bytes or kTimedOut, which takes twice the time-out on a silent line.
    [[nodiscard]] int MCUUART_Read(MutableBytes bytes, u32 timeoutMs);
    [[nodiscard]] int MCUUART_Write(Bytes bytes);
    void dropInput();
    [[nodiscard]] bool isOpen() const { return static_cast<bool>(tty_); }

private:
    void setTransmitting(bool transmitting);
    [[nodiscard]] bool turnToReceive();

    TtyPins pins_;
    Pin transceiver_;
    bool isRs485_ = false;
    Spinlock directionLock_;  // guards the next, and the transceiver's level with it
    bool transmitting_ = false;
    Tty tty_;
};

}  // namespace zel
