// Owners of a serial port and of the pins that carry it. They log their failures, in words that all users share.
#pragma once

#include <initializer_list>

#include "core/linux/tty.h"
#include "lib/gpio.h"
#include "lib/handle.h"
#include "lib/log.h"

namespace zel {

// Nothing here waits for input. One thread may read while another writes; opening and configuring need the port alone.
class Tty : public Handle<ZelTty, ZEL_ttyClose> {
public:
    // Whether flow control and the like stay as the port had them.
    enum class OtherControlFlags { Keep, Clear };

    // Tries /dev/<family><number> for each family in turn, `open({"ttyS", "ttyAMA"}, line.number)`, while no such port
    // exists: a port that exists but fails to open is not exchanged for another. It logs nothing.
    [[nodiscard]] bool open(std::initializer_list<const char *> families, u32 number);
    // What was opened, or else tried last.
    [[nodiscard]] const char *path() const { return path_.data(); }

    // Raw mode with the line's settings; pending input is dropped. It may be repeated. A failure closes the port.
    [[nodiscard]] bool configure(const ZelSerialLine &line, OtherControlFlags others = OtherControlFlags::Keep,
                                 Site site = {});

    // One attempt each: the number of bytes moved, 0 when the port has or takes none now, or a negative errno.
    [[nodiscard]] int readSome(MutableBytes bytes) const
    {
        return *this ? ZEL_ttyRead(get(), bytes.data(), bytes.size()) : kClosed;
    }
    [[nodiscard]] int writeSome(Bytes bytes) const
    {
        return *this ? ZEL_ttyWrite(get(), bytes.data(), bytes.size()) : kClosed;
    }

    // Gives as long as the line needs for them, and a margin. 0, JOQ_TIMED_OUT or another negative errno.
    [[nodiscard]] int writeAll(Bytes bytes) const;
    // The same, until the last of so many written bytes has left the transmitter.
    [[nodiscard]] int drain(u32 length) const { return *this ? ZEL_ttyDrain(get(), timeToSendMs(length)) : kClosed; }

    struct Received {
        u32 count = 0;
        int error = 0;  // the negative errno that ended the read early
    };

    // Reads until the bytes are full. Whenever the port has none it sleeps, and it gives up after the second sleep.
    [[nodiscard]] Received read(MutableBytes bytes, u32 sleepMs) const;

private:
    static constexpr int kClosed = -9;  // -EBADF

    [[nodiscard]] u32 timeToSendMs(u32 length) const;

    std::array<char, 32> path_{};
    u32 baudRate_ = 0;
};

// The multiplexer settings that route a port's two signals.
class TtyPins {
public:
    struct Setting {
        u32 pin;  // may be VEM_GPIO_NONE
        u16 function;
    };

    // In this order. A failure of the first skips the second.
    [[nodiscard]] bool claim(Setting first, Setting second, Site site = {});

private:
    PinMux first_;
    PinMux second_;
};

}  // namespace zel
