// The SiI9022 HDMI transmitter, with the monitor at the far end of its cable.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

class Sii9022 : public I2cRegisterModel {
public:
    // Takes addresses 0x39, 0x50 and 0x30 of the bus.
    static Sii9022 &fit(Board &board, u32 bus, u32 resetPin, u32 interruptPin);

    Sii9022(u32 resetPin, u32 interruptPin);

    void plug(const Bytes &monitorEdid, bool receiverOn = true);
    void unplug();
    void powerReceiver(bool on);

    void onPin(const PinChange &change) override;
    bool onTransaction(std::span<I2cMessage> messages) override;

    // A base block of a 1080p monitor, followed by these extensions, each filled up to its 128 bytes.
    static Bytes edidWith(const Frames &extensions);

    Bytes internal = Bytes(256);  // page 1
    u8 edidOffset = 0;
    u8 deviceId = 0xb0;
    bool grantsDdc = true;
    bool bouncing = false;  // the hot-plug event comes back as soon as it is cleared

protected:
    u8 readRegister(u32 reg) override;
    void writeRegister(u32 reg, u8 value) override;

private:
    bool serveMonitor(I2cMessage &message);
    void raise(u8 event);

    u32 resetPin;
    Pin interrupt;
    Bytes edid;
    bool inReset = false;
    bool tpiMode = false;
    bool plugged = false;
    bool powered = false;
    bool busesJoined = false;
    u8 segment = 0;
    u8 events = 0;
};

}  // namespace rig
