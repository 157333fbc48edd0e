// The rain sensor.
#include <zel/rain_sensor.h>

#include "tests/chips/rain_sensor.h"
#include "tests/sweep/not_started.h"

namespace rig {
namespace {

// Checks that a read request makes one transfer from the sensor and that a failed one leaves the
// caller's buffer alone. The first two bytes form the value, high byte first: 92 34 56 gives
// 0x9234, the third byte is dropped and the other words of the reply are zero.
constexpr u32 kRead = 0xC0045200;

using Rain = BoardTest;

TEST_F(Rain, ReadsTheSensorOnceForEachRequest)
{
    auto &sensor = board.attach<RainSensor>(7, 0x48);
    sensor.reply = hex("92 34 56");
    board.configure(zel::ModuleId::RainSensor, ZEL_RainSensorCfg{.bus = 7, .address = 0x48});
    board.load();
    const Device rain("zelRainSensor");

    EXPECT_EQ(rain.query(kRead, Bytes(16, 0xee)), words({0x9234, 0, 0, 0}));
    // An unknown command fails without a transfer, so the trace below still holds a single read.
    EXPECT_EQ(rain.send(kRead + 1, Bytes(16)), -1);
    EXPECT_EQ(sensor.port().trace(), "r 92 34 56");

    sensor.port().failNext();
    EXPECT_EQ(rain.refuse(kRead, Bytes(16, 0xee)), Bytes(16, 0xee));
    EXPECT_EQ(rain.ioctl(kRead, kWildPointer), -1);
    EXPECT_EQ(rain.send(kRead, Bytes(16)), 0);
}

TEST_F(Rain, HasNoDeviceWithoutItsBus)
{
    board.configure(zel::ModuleId::RainSensor, ZEL_RainSensorCfg{.bus = 40, .address = 0x48});
    board.load();
    // The message prints the address in decimal: 72 is 0x48.
    EXPECT_TRUE(board.logged("Fail to init I2C40 Device72"));
    EXPECT_FALSE(Device::exists("zelRainSensor"));
}

using sweep::NotStarted;
using sweep::Unstarted;

// Without its chip, or without a start, the class fails every request of the devices that stay.
const NotStarted kUnstarted[] = {
    NotStarted{
        "RainSensorWithoutItsChip",
        [](Board &board) { board.configure(zel::ModuleId::RainSensor, ZEL_RainSensorCfg{.bus = 7, .address = 0x48}); },
        {"zelRainSensor"}},
};

// Each row of kUnstarted becomes a test of its own, named by Unstarted::name.
INSTANTIATE_TEST_SUITE_P(Optics, Unstarted, testing::ValuesIn(kUnstarted), Unstarted::name);

}  // namespace
}  // namespace rig
