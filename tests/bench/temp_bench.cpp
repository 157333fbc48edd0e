// The cost of reading a TMP75.
#include <zel/temp.h>

#include <filesystem>

#include "tests/bench/bench.h"

namespace rig {
namespace {

constexpr u32 kBus = 1;
constexpr u32 kAddress = 0x48;

using Temp = BoardTest;

TEST_F(Temp, Read)
{
    FreeBus bus(board);
    board.configure(zel::ModuleId::Temp, ZEL_TempCfg{.sensorId = ZEL_TEMP_TMP75, .at = {kBus, kAddress}});
    board.load();
    bus.preload(0, hex("19 80"));

    const Device temp("zelTemp");
    TempValue value{};
    const Cost cost = bus.measure([&, fd = temp.fd()] { return ioctl(fd, ZEL_TEMP_READ, &value); });
    EXPECT_EQ(bytesOf(value), words({25, 500, 0, 0}));

    // The record comes in for its port and goes back with the reading, so this floor copies it both ways, as the flash
    // and traffic floors copy their data. Without the copies the floor is one short transfer, and the copies, the
    // class's lock and the device's dispatch alone would take more than half of it again.
    Bytes record(sizeof(value));
    Floor floor;
    floor.fromUser(record).i2c(kBus, kAddress, {Floor::write(0), Floor::read(2)}).toUser(record);
    expectNearFloor("temperature: read (floor with copies)", cost, bus.measure(floor, cost), 1.5);

    const KernelDriver driver(board, "lm75", "tmp75", kBus, kAddress);
    bus.preload(0, hex("19 80"));
    const std::filesystem::directory_iterator monitor("/sys/bus/i2c/devices/1-0048/hwmon");
    const Device input(monitor->path() / "temp1_input", O_RDONLY);
    std::array<char, 16> text{};
    const Cost kernels =
        bus.measure([&, fd = input.fd()] { return pread(fd, text.data(), text.size(), 0) > 0 ? 0 : -1; });
    EXPECT_STREQ(text.data(), "25500\n");
    expectNoDearer("temperature: read", cost, "lm75", kernels);

    expectNoAllocation("temperature: read", cost);
}

}  // namespace
}  // namespace rig
