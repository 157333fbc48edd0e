// The access-control microcontroller, on SPI and on a serial line.
#pragma once

#include <deque>
#include <map>

#include "tests/rig/rig.h"

namespace rig {

// What it does whichever wire it is on.
class AccessFirmware {
public:
    static Bytes frame(u8 type, const Bytes &payload);

    virtual void emit(const Bytes &bytes) = 0;
    void say(u8 type, const Bytes &payload) { emit(frame(type, payload)); }
    // The sound frames that have come since the last call.
    Frames takeRequests();

    // The payloads with which it answers each type, under that same type.
    std::map<u8, Frames> answers{{12, frames("01 02 03 04")}, {27, frames("00")}, {39, frames("00 00")}};

protected:
    ~AccessFirmware() = default;
    void hear(ByteView bytes);

private:
    Bytes heard;
    Frames requests;
};

// It holds its pin low while it has bytes, and gives one for each that the host clocks.
class SpiAccessMcu : public SpiModel, public AccessFirmware {
public:
    explicit SpiAccessMcu(u32 readyPin) : ready(readyPin) { ready.drive(true); }

    void emit(const Bytes &bytes) override;
    void hold(const Bytes &bytes);  // without a word on the pin
    [[nodiscard]] bool drained() const { return unsent.empty(); }

    u8 onByte(ByteView sent) override;
    void onDeselect(ByteView sent) override;

    bool stuck = false;  // the pin no longer rises

private:
    Pin ready;
    std::deque<u8> unsent;
};

class SerialAccessMcu : public SerialModel, public AccessFirmware {
public:
    void emit(const Bytes &bytes) override { send(bytes); }
    void onReceive(ByteView data) override { hear(data); }
};

}  // namespace rig
