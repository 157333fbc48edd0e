// The misc device's dispatch: a command with a trivial handler against an ioctl that does nothing.
#include "tests/bench/bench.h"
#include "tests/core/misc_fixture.h"

using namespace rig;

namespace {

using Misc = MiscTest;

TEST_F(Misc, Dispatch)
{
    const FreeBus bus(board);
    loadBare();
    const Device cpu("zelCpu");  // which accepts a number that it does not know
    const Cost empty = bus.measure([fd = cpu.fd()] { return ioctl(fd, 0xC00443FF, nullptr); });

    std::array<u32, 16> record{};
    for (const auto &[number, slot] : {std::pair{0u, SLOT(OpSetLedState)},
                                       {26, SLOT(OpResetLedEx)},
                                       {41, SLOT(OpGet485Status)},
                                       {85, SLOT(OpGetGpioState)}}) {
        fillSlot(slot, "slot_trivial");
        const std::string row = "misc: command " + std::to_string(number);
        const Cost cost =
            bus.measure([&, command = miscCommand(number), fd = misc->fd()] { return ioctl(fd, command, &record); });
        expectRatio(row, cost.instructions, "empty ioctl", empty.instructions, 2.0);
        expectNoAllocation(row, cost);
    }
}

}  // namespace
