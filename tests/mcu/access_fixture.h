// A board with the access-control microcontroller on one of its two links.
#pragma once

#include "tests/chips/access_mcu.h"
#include "tests/mcu/mcu_fixture.h"

namespace rig {

class AccessTest : public McuTest {
protected:
    static constexpr u32 kType = 3;
    static constexpr u32 kReadyPin = 100;
    static constexpr u32 kPowerPin = 101;

    static Bytes onSpi(u32 interface = 0, u32 readyPin = kReadyPin)
    {
        return descriptor(kType, interface)
            .put(8, words({1, 0, 8, 1000000, 1}))
            .put(44, le16(readyPin))
            .put(964, words({kPowerPin, 1, 1}));
    }
    static Bytes onTty() { return onSerial(kType).put(964, words({kPowerPin, 1})); }

    SpiAccessMcu &fitSpi(const Bytes &record = onSpi())
    {
        auto &model = board.attach<SpiAccessMcu>(1, 0, kReadyPin);
        fit(model, record);
        return model;
    }
    SerialAccessMcu &fitTty(const Bytes &record = onTty())
    {
        auto &model = board.attach<SerialAccessMcu>("/dev/ttyS1");
        fit(model, record);
        return model;
    }

    // Loads, and gives what the driver has sent by then.
    Frames start()
    {
        board.load();
        device.emplace("zelMcu");
        return heard();
    }

    // Both leave the other side the time to take the bytes.
    void say(u8 type, const Bytes &payload) { emit(AccessFirmware::frame(type, payload)); }
    void emit(const Bytes &bytes)
    {
        mcu->emit(bytes);
        sleep(30ms + bytes.size() * 500us);
    }
    Frames heard()
    {
        sleep(20ms);
        return mcu->takeRequests();
    }

    int put(u32 number, const Bytes &data, u32 port = 0)
    {
        return device->send(command(number), Request{kType, port, data.size(), data.data()});
    }
    // The data that a command gives; nothing when it fails.
    std::optional<Bytes> get(u32 number, u32 capacity, u32 port = 0)
    {
        Bytes data(std::max(capacity, 256U), 0xEE);
        Request request{kType, port, capacity, data.data()};
        return device->ioctl(command(number), &request) == 0 ? std::optional(data.slice(0, request.len)) : std::nullopt;
    }
    Bytes version() { return device->query(command(18), Bytes(32)).slice(0, 4); }
    Bytes key() { return device->query(command(4), Bytes(128, 0xEE)).slice(0, 8); }
    int setLed(u16 led, u16 type, u32 state)
    {
        return board.call("MCU_ledSet", in(Bytes(152).put(0, le16(led)).put(4, le16(type))), state);
    }

    AccessFirmware *mcu = nullptr;
    std::optional<Device> device;

private:
    void fit(AccessFirmware &model, const Bytes &record)
    {
        mcu = &model;
        board.hwid[Hwid::Line] = Hwid::Qe;
        describe({record});
        board.provide("diagnostics");
    }
};

}  // namespace rig
