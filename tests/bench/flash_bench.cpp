// The cost of reading the flash.
#include <unistd.h>
#include <zel/flash.h>

#include "tests/bench/bench.h"

namespace rig {
namespace {

constexpr u32 kBus = 2;
constexpr u32 kPage = 256;
constexpr u32 kMiB = 1 << 20;

using Flash = BoardTest;

TEST_F(Flash, Read)
{
    FreeBus bus(board);
    bus.reply(0x03, hex("ff ff ff 5a"));
    board.configure(zel::ModuleId::Flash, ZEL_FlashCfg{.device = {.busId = kBus, .bitLen = 8, .freq = 12000000}});
    board.load();

    const Device flash("qv_flash");
    Bytes image(4 * kMiB);
    const auto costOf = [&](u32 length) {
        return bus.measure([&, fd = flash.fd()] { return read(fd, image.data(), length); });
    };
    const Cost cost = costOf(kMiB);
    EXPECT_EQ(image[kMiB - kPage], 0x5a);

    Floor floor;
    for (u32 page = 0; page < kMiB / kPage; ++page)
        floor.spi(kBus, 0, {Floor::write(0x03, 4), Floor::read(kPage)});
    floor.toUser(std::span(image).first(kMiB));
    expectNearFloor("flash: read 1 MiB", cost, bus.measure(floor, cost), 1.25);
    expectRatio("flash: read 4 MiB", costOf(4 * kMiB).instructions, "4 times 1 MiB", 4 * cost.instructions, 1.05);
    expectNoAllocation("flash: read 1 MiB", cost);
}

}  // namespace
}  // namespace rig
