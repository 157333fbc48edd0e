// The flash lamps and the snapshot inputs.
#include "tests/rig/rig.h"

namespace rig {
namespace {

// Pulses the snapshot input and checks, from the recorded pin levels and pulse widths, how the
// snapshot and flash lamp drivers answer. Masks sent through zellamp wait in a queue; a snapshot
// takes the next one and lights the lamps whose bits are set. The constructor only configures both
// modules and writes the marker file. Each test loads the board itself, so that it can change the
// set-up first.
class Lamp : public BoardTest {
protected:
    Lamp()
    {
        board.configure(zel::ModuleId::Lamp, lamps);
        board.configure(zel::ModuleId::Snap, snap);
        writeFile("/tmp/costRdctFrock", "");
    }

    // The mask is the first little-endian word of a 128-byte record. Bit n selects entry n of the
    // lamp list, counted from 0, so 0b101 means pins 224 and 226.
    static int arm(u32 mask) { return Device("zellamp").send(0xC0044C01, Bytes(128).put(0, le32(mask))); }

    static void edge(u32 pin = 220)
    {
        Pin(pin).drive(true);
        Pin(pin).drive(false);
    }

    const Bytes lamps = Bytes(384).put(24, words({224, 225, 0x1000 + 226, 0xFFFF}));
    // The input, the snap line, the FPGA's interrupt and the sync output.
    const Bytes snap =
        Bytes(836).put(0, words({2, 220})).put(28, le32(1)).put(40, words({221, 2})).put(724, words({222, 0, 223}));
};

TEST_F(Lamp, EachSnapshotFiresTheNextArmedMaskForEightMilliseconds)
{
    board.load();
    for (const u32 mask : {0b101, 0, 0b100})
        EXPECT_EQ(arm(mask), 0);
    for (u32 i = 0; i < 4; ++i) {
        edge();
        sleep(30ms);
    }

    // A snapshot drives this line low and then high and leaves it high. The line starts low, so
    // the first snapshot adds only a rise, and four snapshots give four rises.
    EXPECT_EQ(board.pin(221).levels(), "01010101");
    EXPECT_EQ(board.pin(224).levels(), "010");
    EXPECT_EQ(board.pin(225).levels(), "0");
    // Lit by the first mask, 0b101, and the third, 0b100. The second mask is 0, and the fourth
    // snapshot finds the queue empty.
    EXPECT_EQ(board.pin(226).levels(), "01010");
    EXPECT_TRUE(near(board.pin(224).pulses(true).at(0), 8ms));
    EXPECT_TRUE(near(board.pin(223).pulses(true).at(2), 10ms));

    // The queue is empty again here and takes 128 masks; the 129th is refused.
    for (u32 i = 0; i < 128; ++i)
        ASSERT_EQ(arm(1), 0);
    EXPECT_EQ(arm(1), -1);
}

TEST_F(Lamp, AnExpiryThatComesLateLeavesTheNextPulseLit)
{
    board.load();
    ASSERT_EQ(arm(1), 0);
    edge();
    sleep(2ms);
    // As when the previous pulse's expiry waited on another CPU until this pulse had begun.
    board.callInternal<void>("SnapIo_timerCb");
    sleep(20ms);

    EXPECT_EQ(board.pin(224).levels(), "010");
    // The callback called at 2 ms must not cut the pulse short; it still lasts its full 8 ms.
    EXPECT_TRUE(near(board.pin(224).pulses(true).at(0), 8ms));
}

TEST_F(Lamp, AnUnloadEndsARunningPulse)
{
    board.load();
    // Each snapshot renews the pulse, so that it lasts until the unload takes the interrupt away.
    for (u32 i = 0; i < 128; ++i)
        ASSERT_EQ(arm(1), 0);
    // Edges 6 ms apart arrive before an 8 ms pulse can expire, so pin 224 stays high without a
    // gap.
    every(6ms, [] { edge(); });
    ASSERT_TRUE(waitUntil([] { return Pin(224).level(); }));
    board.unload();

    EXPECT_EQ(board.pin(224).levels(), "010");
    // Using up all 128 masks would keep the lamp lit for more than 127 * 6 = 762 ms, so a shorter
    // pulse shows that the unload ended it.
    EXPECT_LT(board.pin(224).pulses(true).at(0), 127 * 6ms);
    EXPECT_TRUE(board.pin(221).level());
}

TEST_F(Lamp, ASnapshotIsHarmlessAfterTheLampsFailedToStart)
{
    board.pin(225).failClaim();
    board.load();
    EXPECT_TRUE(board.logged("Fail to request flashlamp Gpio 225."));
    EXPECT_FALSE(Device::exists("zellamp"));
    edge();
    sleep(1ms);
    EXPECT_EQ(board.pin(221).levels(), "01");
}

TEST_F(Lamp, WithoutTheMarkerFileTheFpgasInterruptsAreCounted)
{
    // The constructor wrote the marker, so it has to go before the load. The driver then counts
    // pulses on pin 222 and leaves the snapshot input 220 unclaimed.
    removeFile("/tmp/costRdctFrock");
    board.load();
    edge(222);
    edge(222);
    sleep(1ms);
    EXPECT_EQ(readProc("/proc/joq_root/zelsnap/zelsnap"), "---:  FPGA_CNT = 2\n");
    EXPECT_FALSE(board.pin(220).isClaimed());
    EXPECT_EQ(Device::tryOpen("zelsnap"), 0);
}

TEST_F(Lamp, HandsOutItsRecords)
{
    const Bytes both = snap + noise(836);
    board.configureSection(zel::ModuleId::Snap, 2, 836, both);
    board.load();
    EXPECT_EQ(Device("zellamp").query(0xC0044C00, Bytes(384)), lamps);

    Bytes flash(128);
    EXPECT_EQ(board.call("ZEL_getFlashLampCfg", out(flash)), 0);
    // The kernel call hands out plain pin numbers: 0x1000 + 226 comes back as 226, while the
    // device's record above keeps the flag.
    EXPECT_EQ(flash.slice(24, 16), words({224, 225, 226, 0xFFFF}));

    Bytes entries(2 * 836);
    // The 5 is overwritten with the number of configured records, 2.
    u32 count = 5;
    EXPECT_EQ(board.call("ZEL_getMultiSnapIoCfg", out(entries), out(count)), 0);
    EXPECT_EQ(count, 2U);
    EXPECT_EQ(entries, both);
    EXPECT_EQ(board.call("ZEL_getMultiSnapIoCfg", nullptr, out(count)), -1);
}

}  // namespace
}  // namespace rig
