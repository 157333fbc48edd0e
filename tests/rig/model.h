// Base classes of chip models. A model holds state as its chip does and shares no code with the driver.
//
// The on...() functions and scheduled actions run under the Lock, ahead of every thread of the driver, and
// see pin changes and transfers in the order in which they happened. They must not sleep or call the driver.
// A method meant for tests starts with `const Lock lock;` when it touches more than one word.
#pragma once

#include <termios.h>

#include <array>
#include <functional>
#include <memory>

#include "tests/rig/bus.h"
#include "tests/rig/soc.h"

namespace rig {

// A scheduled action. Dropping the handle leaves it scheduled, until the test ends.
class Timer {
public:
    Timer() = default;
    explicit Timer(u64 id) : id(id) {}
    void cancel();

private:
    u64 id = 0;
};

// For models (their constructors too) and tests alike. Actions go on while the fixture unloads the driver, so cancel
// one that refers to a local variable of the test.
Timer after(Duration delay, std::function<void()> action);
Timer every(Duration period, std::function<void()> action);

// A model wired to pins alone: board.attach<Stepper>(arguments...). Every model hears of every change that the
// driver makes, and answers with Pin(n).drive(level). The answer is there before the driver can read the pin,
// unless the driver keeps interrupts or preemption off between the two. Keep the levels that onPin() tells of:
// Pin(n).level() is the present, which may be some changes ahead.
class Model {
public:
    Model() = default;
    virtual ~Model() = default;
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;

    virtual void onPin(const PinChange & /*change*/) {}
    virtual void onPwm(const PwmState & /*state*/) {}
};

class BusModel : public Model {
public:
    // Traffic and faults at the first address that the model was given. Not for use in a constructor.
    [[nodiscard]] Port &port() const { return *firstPort; }

private:
    friend class Machine;
    Port *firstPort = nullptr;
};

// board.attach<Chip>(bus, address, arguments...). Returning false is a missing acknowledge.
class I2cModel : public BusModel {
public:
    // Start to stop; read messages come sized and filled with 0xff. By default, the three below in turn.
    virtual bool onTransaction(std::span<I2cMessage> messages);

    virtual bool onWrite(ByteView /*data*/) { return true; }
    virtual bool onRead(std::span<u8> /*data*/) { return true; }
    virtual void onStop() {}
};

// The usual chip: a write sets the register pointer (high byte first), and each data byte moves it on.
class I2cRegisterModel : public I2cModel {
public:
    explicit I2cRegisterModel(size_t size = 256, size_t pointerBytes = 1) : regs(size), pointerBytes(pointerBytes) {}

    bool onWrite(ByteView data) override;
    bool onRead(std::span<u8> data) override;

    Bytes regs;  // regs[0x10] = 0x59; regs.put(0x10, hex("59 23")); regs.slice(0x10, 7)

protected:
    virtual u8 readRegister(u32 reg) { return regs[reg]; }
    virtual void writeRegister(u32 reg, u8 value) { regs[reg] = value; }
    virtual u32 nextRegister(u32 reg) { return (reg + 1) % regs.size(); }

    u32 pointer = 0;  // always inside regs

private:
    size_t pointerBytes;
};

// board.attach<Chip>(bus, chipSelect, arguments...). Bytes come in the order of the wire, so a word wider than a
// byte has its high byte first. A transfer with nothing to send sends zeros.
class SpiModel : public BusModel {
public:
    virtual void onSelect() {}
    // Full duplex: `sent` is the cycle so far, and the result is shifted out while sent.back() is shifted in.
    virtual u8 onByte(ByteView /*sent*/) { return 0xff; }
    virtual void onDeselect(ByteView /*sent*/) {}

    SpiSettings settings{};  // of the transfer under way, or the last
};

// The far end of a serial line: board.attach<Reader>("/dev/ttyS1", arguments...); ttyAMA<n> and ttyUSB<n> too.
// Attach SerialModel itself for a line that the test works by hand. The line is a pseudo-terminal, so bytes take no
// time, and the settings always show eight bits and no PARENB.
class SerialModel : public Model {
public:
    // Bytes from the driver, cut at arbitrary places.
    virtual void onReceive(ByteView /*data*/) {}

    void send(ByteView data);        // lost while the port is not open, as on a wire
    [[nodiscard]] Bytes received();  // all that the driver sent since clearReceived()
    void clearReceived();
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] termios settings() const;
    [[nodiscard]] u32 baud() const;
    void hangUp();  // for good, as when a USB adapter is pulled

private:
    friend class SerialLine;
    class SerialLine *line = nullptr;  // set after the constructor
};

}  // namespace rig
