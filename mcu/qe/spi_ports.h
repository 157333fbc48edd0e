// What has come in on the serial ports that only the SPI link carries: COM3, COM5 and the smart-home port.
#pragma once

#include "lib/byte_fifo.h"
#include "lib/char_device.h"

namespace zel {

class QeSpiPorts {
public:
    static constexpr u8 kSmartHome = 4;
    static constexpr u32 kMaxMessage = 125;

    [[nodiscard]] static bool isExtension(u8 port) { return queueOf(port).has_value(); }

    [[nodiscard]] int create(u32 fifoSize);

    // Payloads of at most kMaxMessage bytes.
    void fileExtension(Bytes payload);
    void fileSmartHome(Bytes payload);

    // Each gives the number of bytes. Of a smart-home message, what does not fit is lost.
    [[nodiscard]] int readExtension(u8 port, MutableBytes bytes);
    [[nodiscard]] int readSmartHome(MutableBytes bytes);

    // Whether an extension port has data.
    [[nodiscard]] bool poll(DeviceFile file) const;
    void clear(u8 port);

private:
    static constexpr u32 kSmartHomeSlots = 40;  // of which one stays free

    struct Message {
        u8 length;
        std::array<u8, kMaxMessage> bytes;
    };

    static std::optional<u32> queueOf(u8 port);

    Mutex lock_;
    WaitObject hEventKWait_;
    std::array<ByteFifo, 2> extensions_;
    Buffer<Message> smartHome_;
    u32 begin_ = 0;
    u32 end_ = 0;
};

}  // namespace zel
