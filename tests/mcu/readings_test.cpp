// A reading of the generic microcontroller that fails gives nothing of the one before, on either link.
#include <functional>

#include "tests/mcu/mcu_fixture.h"

namespace rig {
namespace {

using Outcome = std::pair<int, Bytes>;  // the call's result, and the bytes that the caller then holds

struct Reading {
    const char *name;
    u8 command;  // whose answer it is
    Bytes answer;
    std::function<Outcome()> read;
    Outcome answered;
    Outcome failed;
};

class McuReadings : public McuTest {
protected:
    // Each reading is made once answered, and once with its answer lost.
    void expectNoLastReading(McuFirmware &chip, std::span<const Reading> readings,
                             const std::function<void()> &loseTheAnswer)
    {
        for (const Reading &reading : readings) {
            {
                const Lock lock;
                chip.answers[reading.command] = reading.answer;
            }
            EXPECT_EQ(reading.read(), reading.answered) << reading.name;
            loseTheAnswer();
            EXPECT_EQ(reading.read(), reading.failed) << reading.name;
        }
    }

    Outcome ask(u32 number, Bytes record) const
    {
        const int result = mcu->ioctl(command(number), record.data());
        return {result, record};
    }
    Outcome call(const char *name, Bytes value)
    {
        const int result = board.call(name, out(value));
        return {result, value};
    }

    std::optional<Device> mcu;
};

TEST_F(McuReadings, OnI2c)
{
    auto &chip = board.attach<I2cMcu>(kBus, I2cMcu::kAddress);
    describe({onI2c(1)});
    board.load();
    mcu.emplace("zelMcu");

    const Reading readings[] = {
        {"alarms",
         41,
         hex("a5"),
         [&] { return call("MCU_getAlarm", Bytes(4, 0xEE)); },
         {0, hex("a5 ee ee ee")},
         {-1, Bytes(4, 0xEE)}},
        {"version",
         19,
         hex("03 04"),
         [&] { return ask(18, Bytes(32, 0xEE)); },
         {0, Bytes(32).put(0, hex("03 04"))},
         {-1, Bytes(32, 0xEE)}},
        {"key",
         48,
         hex("02 09"),
         [&] { return ask(4, Bytes(128, 0xEE)); },
         {0, Bytes(128).put(0, words({0, 9}))},
         {0, Bytes(128)}},
        {"shutdown flag",
         34,
         hex("01"),
         [&] { return ask(25, Bytes(16, 0xEE)); },
         {0, words({1, 0, 0, 0})},
         {0, Bytes(16)}},
    };
    expectNoLastReading(chip, readings, [&] { chip.port().failNth(2); });
}

TEST_F(McuReadings, OnASerialLine)
{
    auto &chip = board.attach<SerialMcu>("/dev/ttyS1");
    // Port 1 has link bits 0 and 1, port 3 has bit 4 and one that no word has.
    describe({onSerial(2).put(176, words({2, 1, 2, 0, 1})).put(336, words({3, 2, 4, 33}))});
    board.load();
    mcu.emplace("zelMcu");

    const Reading readings[] = {
        {"alarms",
         41,
         hex("0d"),
         [&] { return call("MCU_getAlarm", Bytes(4, 0xEE)); },
         {0, hex("0d ee ee ee")},
         {-1, Bytes(4, 0xEE)}},
        {"version",
         19,
         hex("01 02 03 04"),
         [&] { return ask(18, Bytes(32, 0xEE)); },
         {0, Bytes(32).put(0, hex("01 02 03 04"))},
         {-1, Bytes(32, 0xEE)}},
        {"links",
         49,
         hex("02"),
         [&] { return ask(27, Bytes(8, 0xEE)); },
         {0, words({0b1010, 0b0010})},
         {-1, Bytes(8, 0xEE)}},
        {"adc",
         52,
         hex("34 12 00 00"),
         [&] { return call("MCU_getAdcVavlue", Bytes(4, 0xEE)); },
         {0, le32(0x1234)},
         {-1, Bytes(4, 0xEE)}},
    };
    expectNoLastReading(chip, readings, [&] {
        const Lock lock;
        chip.nextAnswer = Bytes{};
    });
}

// The reset status is only logged.
TEST_F(McuReadings, AnOpenGoesOnWithoutTheResetStatus)
{
    auto &i2c = board.attach<I2cMcu>(kBus, I2cMcu::kAddress);
    auto &serial = board.attach<SerialMcu>("/dev/ttyS1");
    describe({onI2c(1), onSerial(2)});
    i2c.port().failNth(1);
    serial.nextAnswer = Bytes{};
    board.load();
    mcu.emplace("zelMcu");

    EXPECT_EQ(board.logCount("send cmd 47 fail"), 2U);
    EXPECT_FALSE(board.logged("read mcu reset dsp status"));
    EXPECT_EQ(temperature(), 25);
    EXPECT_EQ(ask(18, Bytes(32).put(0, le32(2))), Outcome(0, Bytes(32).put(0, hex("02 07"))));
}

}  // namespace
}  // namespace rig
