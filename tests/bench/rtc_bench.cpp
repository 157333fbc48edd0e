// The cost of reading the time from an RX8010.
#include <linux/rtc.h>
#include <zel/rtc.h>

#include "tests/bench/bench.h"

namespace rig {
namespace {

// Measures one time reading through the driver against two yardsticks on the same modelled
// registers: a floor of bare transfers, and the kernel's own RX8010 driver. The registers are
// filled before the load, and the kernel's driver is brought in only after the first two
// measurements.
constexpr u32 kBus = 1;
constexpr u32 kAddress = 0x32;

using Rtc = BoardTest;

TEST_F(Rtc, TimeRead)
{
    FreeBus bus(board);
    // The values are BCD, except the weekday, which is one bit: 0x20 is bit 5, hence the final 5
    // expected below.
    bus.preload(0x10, hex("56 34 12 20 15 03 24"));
    board.configure(zel::ModuleId::Rtc,
                    ZEL_RtcCfg{.type = ZEL_RTC_RX8010, .first = {kBus}, .secondType = ZEL_RTC_NONE});
    board.load();

    const Device rtc("zelRtc");
    RtcTime time{};
    const Cost cost = bus.measure([&, fd = rtc.fd()] { return ioctl(fd, ZEL_RTC_READ_TIME, &time); });
    EXPECT_EQ(bytesOf(time), words({56, 34, 12, 15, 3, 2024, 5}));

    // The control register, then the calendar.
    Floor floor;
    // Selecting a register and reading it are separate transfers, four in all. The model keeps its
    // register pointer between them.
    floor.i2c(kBus, kAddress, {Floor::write(0x1f)}).i2c(kBus, kAddress, {Floor::read(1)});
    floor.i2c(kBus, kAddress, {Floor::write(0x10)}).i2c(kBus, kAddress, {Floor::read(7)});
    expectNearFloor("clock: read the time", cost, bus.measure(floor, cost), 1.5);

    const KernelDriver driver(board, "rtc-rx8010", "rx8010", kBus, kAddress);
    const Device kernelsRtc("rtc1");
    rtc_time kernelsTime{};
    const Cost kernels = bus.measure([&, fd = kernelsRtc.fd()] { return ioctl(fd, RTC_RD_TIME, &kernelsTime); });
    EXPECT_EQ(kernelsTime.tm_min, 34);
    expectNoDearer("clock: read the time", cost, "rtc-rx8010", kernels);

    expectNoAllocation("clock: read the time", cost);
}

}  // namespace
}  // namespace rig
