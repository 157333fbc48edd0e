// What the kernel itself asks for the simplest operations, as a scale for the other rows.
#include <vem.h>

#include "tests/bench/bench.h"

namespace rig {
namespace {

using Basics = BoardTest;

TEST_F(Basics, IoctlAndI2cFloors)
{
    const FreeBus bus(board);
    report("floor: an empty ioctl", bus.measure(Floor(), {}).instructions, "instructions");

    // The reading is one byte long and is not preceded by a register write, so this is the bare
    // price of a single message.
    const Cost one = bus.measure(Floor().i2c(0, 0x10, {Floor::read(1)}), {.transfers = 1, .busBytes = 1});
    report("floor: one I2C transfer", one.instructions, "instructions");
}

TEST_F(Basics, SpiFloor)
{
    FreeBus bus(board);
    bus.reply(0x9f, hex("c2 20 17"));
    board.load();
    Address device = 0;
    // The device has to exist before the floor is made ready, because free_bus.ko looks the chip
    // select up by the name spi1.0 and answers -ENODEV without it.
    ASSERT_EQ(board.call("VEM_spiDevCreate", in(VEM_SpiDevParams{.busId = 1}), out(device)), 0);

    Bytes identity(4);
    const Floor identify = Floor().spi(1, 0, {Floor::exchange(0x9f, 4)}).toUser(identity);
    const Cost small = bus.measure(identify, {.transfers = 1, .busBytes = 4});
    // Byte 0 comes in while the command goes out, and the model leaves it alone, so the reply to
    // 0x9f starts at byte 1.
    EXPECT_EQ(identity.slice(1), hex("c2 20 17"));
    report("floor: one SPI transfer, copied out", small.instructions, "instructions");

    Bytes block(1 << 20);
    const Floor read = Floor().spi(1, 0, {Floor::write(0x03, 4), Floor::read(block.size())}).toUser(block);
    const Cost large = bus.measure(read, {.transfers = 1, .busBytes = 4 + block.size()});
    report("floor: one SPI transfer of 1 MiB, copied out", large.instructions, "instructions");

    EXPECT_EQ(board.call("VEM_spiDevDelete", device), 0);
}

}  // namespace
}  // namespace rig
