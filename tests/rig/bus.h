// What went over a bus to one device, and ways to make it fail.
#pragma once

#include <string>
#include <vector>

#include "tests/rig/bytes.h"
#include "tests/rig/clock.h"

namespace rig {

struct I2cMessage {
    u16 address;
    bool isRead;
    Bytes data;
};

struct SpiSettings {
    u32 mode;  // Linux's SPI_* bits; the low two are the clock mode
    u32 hertz;
    u32 bitsPerWord;
};

// One I2C transaction (start to stop), or one SPI chip-select cycle.
struct Transfer {
    Time time{};
    bool ok = true;
    Bytes written{};                     // all that the driver sent
    Bytes read{};                        // all that it got back; on SPI, as long as `written`
    std::vector<I2cMessage> messages{};  // I2C only
    SpiSettings settings{};              // SPI only
};

// One I2C address or SPI chip select, with or without a model: board.i2c(1, 0x32), board.spi(0, 1), model.port().
// Nothing acknowledges an I2C address that has no model; an SPI chip select without one reads 0xff.
class Port {
public:
    // Everything since the test began or clear() was called, failed transfers included.
    [[nodiscard]] std::vector<Transfer> transfers() const;
    [[nodiscard]] size_t count() const;
    void clear();

    // What successful transfers sent, leaving out I2C transactions that also read.
    //     EXPECT_EQ(chip.port().writes(), frames("1f 40 | 10 00 30 12"));
    [[nodiscard]] Frames writes() const;

    // The whole traffic as text; "!" marks a failed transfer, and an SPI cycle shows what was sent.
    //     I2C: "w 10 r 59 23 | w 1f 00 | w 1e !"        SPI: "06 | 05 00 | 9f 00 00 00 !"
    [[nodiscard]] std::string trace() const;

    // A failed transfer does not reach the model.
    void failAll();
    void failNext(size_t count = 1);
    void failNth(size_t nth, size_t count = 1);  // 1 is the next; and the count - 1 after it
    void heal();

    // Keeps the driver asleep in each transfer for this long, which opens the windows that races need.
    void slow(Duration delay);

private:
    friend class Machine;
    bool takeFault();

    std::vector<Transfer> history;
    size_t passesLeft = 0;
    size_t failuresLeft = 0;
    Duration delay{};
    bool selected = false;  // an SPI cycle is open; it is the last of `history`
};

}  // namespace rig
