// The SPI link to the RFID module, which holds a pin high while it has blocks to send.
//
// Whoever holds the request mutex reads those blocks: a request until it has its reply, and else the receive thread.
#pragma once

#include "lib/byte_fifo.h"
#include "lib/gpio.h"
#include "lib/sync.h"
#include "lib/thread.h"
#include "mcu/rfid/rfid_frame.h"
#include "mcu/spi/mcu_spi.h"

namespace zel {

class RfidLink : Immovable {
public:
    // The link, taken for one or more exchanges.
    class [[nodiscard]] Request : Immovable {
    public:
        explicit Request(RfidLink &link);
        ~Request();

        // Sends a frame and waits for any reply. The answer to a parameter read replaces the frame, and a version goes
        // into the text.
        int RFIDSPI_transfer(MutableBytes frame, std::span<char> text = {});
        int send(RfidCommand command, const RfidAddress &to, Bytes data = {}, std::span<char> text = {});
        // Waits for the statistics that follow their request's reply, and adds up their tags.
        std::optional<u32> countTags();

        // The module's own, as its last version reply gave it; zeros before that.
        [[nodiscard]] RfidAddress address() const { return link_.address_; }

    private:
        int awaitData(u32 timeoutMs);
        std::optional<int> readBlocks(u32 timeoutMs, auto handle);
        std::optional<int> handleReply(const RfidSpiFrame &reply, MutableBytes frame, std::span<char> text);

        RfidLink &link_;
        Lock<Mutex> lock_;
    };

    RfidLink();

    [[nodiscard]] int RFIDSPI_open(const McuInterfaceCfg &cfg);
    // Gives back what the open made, the thread first; -1 when the platform refused any of it, which is released all
    // the same.
    int release();

    // What the module has sent unasked.
    int RFIDSPI_read(u32 addr, MutableBytes bytes);

private:
    int RFIDSPI_busInit(const McuSpiCfg &cfg);
    int RFIDSPI_gpioIntInit(const McuInterfaceCfg &cfg);

    [[nodiscard]] bool hasData() const { return dataReady_.level().value_or(0) != 0; }
    void RFIDSPI_IntCallBack() { (replyPending_ ? replyWait_ : receiveWait_).wake(); }
    void RFIDSPI_recvDataThead();
    bool receiveBlock();
    void RFIDSPI_writeDataToBuf(const RfidSpiFrame &block);

    Mutex requestMutex_;  // also guards the next three
    RfidAddress address_{};
    RfidSpiFrame request_{};
    RfidSpiFrame block_{};
    std::atomic<bool> replyPending_{false};
    Mutex ringMutex_;  // after the request mutex
    ByteFifo ring_;
    McuSpi spi_;
    WaitObject receiveWait_;
    WaitObject replyWait_;
    Pin power_;
    Pin dataReady_;
    Thread thread_;
    PinInterrupt interrupt_;
};

}  // namespace zel
