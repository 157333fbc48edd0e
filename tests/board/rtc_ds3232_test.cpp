// The DS3232, which the module walk does not start.
#include "tests/board/rtc_fixture.h"
#include "tests/chips/ds3232.h"

namespace rig {
namespace {

// Runs the clock class on a DS3232 and checks the registers and transfers that result. The fixture
// loads the drivers once and expects no transfer from that load. A test therefore calls
// restartClassWithTheDriver before it opens zelRtc, and then compares the chip's registers and
// port with what it sent.
class RtcDs3232 : public RtcTest {
protected:
    RtcDs3232()
    {
        board.configure(zel::ModuleId::Rtc,
                        ZEL_RtcCfg{.type = ZEL_RTC_DS3232, .first = {kBus}, .secondType = ZEL_RTC_NONE});
        board.provide("diagnostics");
        board.load();
        EXPECT_EQ(chip.port().count(), 0U);
    }

    void restartClassWithTheDriver()
    {
        board.clearLog();
        // The class has already started during the load, so it is taken down and started again
        // once the driver is there.
        board.callInternal("ZEL_rtcExit");
        board.callInternal("ZEL_ds3232Init");
        board.callInternal("ZEL_rtcInit");
    }

    Ds3232 &chip = board.attach<Ds3232>(kBus, Ds3232::kAddress);
};

TEST_F(RtcDs3232, KeepsTheTimeInTwentyFourHours)
{
    // Hour 49 is nine in the morning in twelve-hour form. The driver rewrites it as 09 even though
    // 3c, which is 60, then fails the start.
    chip.regs.put(0, hex("00 00 49 01 01 01 00 3c"));
    restartClassWithTheDriver();
    EXPECT_TRUE(board.logged("Can't get the rtc 2 !")) << "register 7 holds no second";
    EXPECT_EQ(chip.regs[2], 0x09);

    chip.regs[7] = 0x3b;
    restartClassWithTheDriver();
    const Device rtc("zelRtc");
    // Two digits of the year are kept: 2131 is stored as 31 and comes back as 2031.
    EXPECT_EQ(rtc.send(kWriteTime, Time{58, 47, 23, 31, 12, 2131, 6}), 0);
    EXPECT_EQ(chip.regs.slice(0, 7), hex("58 47 23 07 31 12 31"));
    chip.conversions = 0;
    EXPECT_EQ(rtc.query<Time>(kReadTime), (Time{58, 47, 23, 31, 12, 2031, 6}));
    EXPECT_EQ(chip.conversions, 1U);

    chip.port().failNth(2);
    EXPECT_EQ(rtc.refuse(kReadTime, Bytes(28, 0xEE)), Bytes(28, 0xEE));
    EXPECT_EQ(board.faults(), std::set<u32>{0x5030001A});
}

TEST_F(RtcDs3232, SramAvoidsEveryEighthRegisterAndNeverReachesTheTime)
{
    restartClassWithTheDriver();
    const Device rtc("zelRtc");
    const Bytes data = noise(140);
    Bytes back(140);
    EXPECT_EQ(sram(rtc, kWriteSram, 0, 140, data.data()), 0);
    EXPECT_EQ(sram(rtc, kReadSram, 0, 140, back.data()), 0);
    EXPECT_EQ(back, data);

    chip.port().clear();
    const Bytes two = hex("aa bb");
    EXPECT_EQ(sram(rtc, kWriteSram, 3, 2, two.data()), 0);
    EXPECT_EQ(sram(rtc, kWriteSram, 132, 1, two.data()), 0);
    // Offset 139 is the last one, so its first byte still goes out as 9f aa before the second is
    // refused. The other three offsets put nothing on the bus.
    for (const u32 offset : {139U, 236U, 244U, 0xffffffffU})
        EXPECT_EQ(sram(rtc, kWriteSram, offset, 2, two.data()), -1) << offset;
    EXPECT_EQ(chip.port().writes(), frames("17 aa | a1 bb | b3 aa | 9f aa"));
}

}  // namespace
}  // namespace rig
