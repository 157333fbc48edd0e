// The cost of the FPGA's bulk transfers, and the delay from a snapshot to its flash.
#include <zel/coil.h>
#include <zel/lamp.h>

#include "tests/bench/bench.h"
#include "tests/capture/fpga_fixture.h"

namespace rig {
namespace {

using Traffic = BoardTest;

TEST_F(Traffic, BulkTransfer)
{
    const FreeBus bus(board);
    board.configure(zel::ModuleId::Fpga, fpgaRecord());
    board.load();
    const Device fpga("zelFpga");
    Bytes data(1 << 20);

    for (const u32 direction : {ZEL_FPGA_TO_DEVICE, ZEL_FPGA_FROM_DEVICE}) {
        const FpgaTransferReq request{addressOf(data), data.size(), 0, direction};
        const auto transfer = [&, fd = fpga.fd()] { return ioctl(fd, ZEL_FPGA_TRANSFER, &request); };
        ASSERT_GT(transfer(), 0);  // the first one changes the SPI mode
        const Cost cost = bus.measure(transfer);

        Floor floor;
        for (std::span<u8> rest(data); !rest.empty();) {
            const std::span<u8> chunk = rest.first(rest.size() >= 4096 ? 512 : rest.size());
            if (direction == ZEL_FPGA_TO_DEVICE)
                floor.fromUser(chunk).spi(3, 0, {Floor::write(0, chunk.size())});
            else
                floor.spi(3, 0, {Floor::exchange(0xff, chunk.size())}).toUser(chunk);
            rest = rest.subspan(chunk.size());
        }
        const char *name = direction == ZEL_FPGA_TO_DEVICE ? "FPGA: write 1 MiB" : "FPGA: read 1 MiB";
        expectNearFloor(name, cost, bus.measure(floor, cost), 1.25);
        expectNoAllocation(name, cost);
    }
}

TEST_F(Traffic, SnapshotToLamp)
{
    const Pin input(220);
    const Pin lamp(224);
    board.configure(zel::ModuleId::Lamp, ZEL_LampCfg{.flash = {.pins = {lamp.number, kNoPin}}});
    board.configure(zel::ModuleId::Snap,
                    ZEL_SnapIoCfg{.pinCount = 2,
                                  .pins = {{.pin = input.number, .interrupt = 1}, {221, ZEL_SNAP_PIN_OUTPUT}},
                                  .syncPin = kNoPin});
    writeFile(ZEL_FROCK_NAME, "");
    board.load();

    // The first round costs what the load or an earlier test left to it, more or less than the others do: it only
    // brings the path to the state that every later round finds.
    Duration best = Duration::max();
    for (u32 round = 0; round <= 5; ++round) {
        ASSERT_EQ(Device("zellamp").send(ZEL_LAMP_ARM, LampArmRequest{.mask = 1}), 0);
        lamp.clearHistory();
        input.drive(true);
        const Time edge = input.drive(false);
        sleep(20ms);
        if (round > 0) {
            best = std::min(best, lamp.history().at(0).time - edge);
        }
    }
    report("flash: snapshot edge to lamp pin", best.count(), "instructions");
}

}  // namespace
}  // namespace rig
