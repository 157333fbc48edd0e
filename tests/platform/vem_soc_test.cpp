// vem.ko: the SoC's clock, and what goes through the board's table of operations.
#include <vem_soc.h>

#include "tests/platform/vem_fixture.h"

namespace rig {
namespace {

using VemSoc = VemTest;

// Claiming and routing are separate steps: the claim changes no route, and a route that was set
// outlasts the release.
TEST_F(VemSoc, AMultiplexerPinIsClaimedOnceAndRoutedOnlyByItsValue)
{
    ASSERT_EQ(board.call("VEM_pinmuxGetPin", 9, 0, 0, 0), 0);
    EXPECT_EQ(board.call("VEM_pinmuxGetPin", 9, 0, 0, 0), -EBUSY);
    EXPECT_FALSE(board.pin(9).mux());
    EXPECT_EQ(board.call("VEM_pinmuxSetVal", 9, in(VEM_PinmuxValue{3, 0x120})), 0);
    EXPECT_EQ(board.call("VEM_pinmuxPutPin", 9), 0);
    EXPECT_LT(board.call("VEM_pinmuxPutPin", 9), 0);
    EXPECT_EQ(board.pin(9).mux(), (PinMux{3, 0x120}));
}

TEST_F(VemSoc, AnAdcHandleStopsOnlyWhatItStarted)
{
    // The top bit is set, so the reading would look like a negative error if it were returned as a
    // signed result.
    board.soc.setAdc(2, 0x80000000);
    const Address reader = create("VEM_adcCreate", in(VEM_AdcParams{2}));
    const Address idle = create("VEM_adcCreate", in(VEM_AdcParams{2}));
    EXPECT_EQ(board.call("VEM_adcStart", reader, 5), 0);
    // This handle never started the input, so deleting it must leave the input running for the
    // other one.
    EXPECT_EQ(board.call("VEM_adcDelete", idle), 0);

    u32 value = 0;
    EXPECT_EQ(board.call("VEM_adcGetVolt", reader, out(value)), 0);
    EXPECT_EQ(value, 0x80000000);
    EXPECT_EQ(board.call("VEM_adcDelete", reader), 0);
    EXPECT_FALSE(board.soc.adc(2).running);
}

TEST_F(VemSoc, AFailedStartIsNotStoppedAndAFailedStopIsTriedAgain)
{
    const Address reader = create("VEM_adcCreate", in(VEM_AdcParams{2}));
    const Address other = create("VEM_adcCreate", in(VEM_AdcParams{2}));
    ASSERT_EQ(board.call("VEM_adcStart", reader, 5), 0);
    // Makes just the next start fail, while the first handle keeps the input running.
    board.soc.fail(Soc::Op::AdcStart, 1);
    EXPECT_EQ(board.call("VEM_adcStart", other, 6), -EIO);
    EXPECT_EQ(board.call("VEM_adcDelete", other), 0);
    // The handle whose start failed does not count as a starter, so its delete left the input
    // alone.
    EXPECT_TRUE(board.soc.adc(2).running);

    board.soc.fail(Soc::Op::AdcStop, 1);
    // After a failed stop the handle still counts as started, which is why the delete below stops
    // the input.
    EXPECT_EQ(board.call("VEM_adcStop", reader), -EIO);
    EXPECT_TRUE(board.soc.adc(2).running);
    EXPECT_EQ(board.call("VEM_adcDelete", reader), 0);
    EXPECT_FALSE(board.soc.adc(2).running);

    // A delete that fails to stop the input still frees its handle, as the fixture sees.
    const Address last = create("VEM_adcCreate", in(VEM_AdcParams{2}));
    // No deleter is queued for this handle, because the delete under test is itself expected to
    // return -EIO.
    ASSERT_EQ(board.call("VEM_adcStart", last, 5), 0);
    board.soc.fail(Soc::Op::AdcStop, 1);
    EXPECT_EQ(board.call("VEM_adcDelete", last), -EIO);
}

// What a failing operation would have set or handed out stays as it was. Each starts from a value that is neither
// zero nor what the call asks for, so that an untouched record tells itself apart from one that was cleared.
TEST_F(VemSoc, TheSocsFailuresReachTheCaller)
{
    // These calls succeed and set the starting values that the unchanged() checks look for: route
    // 2 with 0x40, and drive strength 3.
    ASSERT_EQ(board.call("VEM_pinmuxSetVal", 9, in(VEM_PinmuxValue{2, 0x40})), 0);
    ASSERT_EQ(board.call("VEM_gpioSetAttribute", 9, in(VEM_GpioAttribute{3, {}})), 0);
    uintptr_t bank = 0xEEEEEEEE;
    u32 bit = 0xEEEEEEEE;
    u32 remaining = 0xEEEEEEEE;
    const struct {
        Soc::Op op;
        std::function<int()> call;
        std::function<bool()> unchanged;
    } cases[] = {
        {Soc::Op::Pinmux,
         [&] {
             return board.call("VEM_pinmuxSetVal", 9, in(VEM_PinmuxValue{3, 0x120}));
         },
         [&] {
             return board.pin(9).mux() == PinMux{2, 0x40};
         }},
        {Soc::Op::PinDrive,
         [&] {
             return board.call("VEM_gpioSetAttribute", 9, in(VEM_GpioAttribute{5, {}}));
         },
         [&] { return board.pin(9).driveStrength() == 3; }},
        {Soc::Op::GetBank, [&] { return board.call("VEM_gpioGetDataRegAndIndex", 9, out(bank), out(bit)); },
         [&] { return bank == 0xEEEEEEEE && bit == 0xEEEEEEEE; }},
        {Soc::Op::WatchdogRemaining, [&] { return board.call("VEM_watchdogGetRemainingTime", out(remaining)); },
         [&] { return remaining == 0xEEEEEEEE; }},
    };
    for (const auto &[op, call, unchanged] : cases) {
        // Fails one operation only, so the same call made again below must succeed.
        board.soc.fail(op, 1);
        EXPECT_EQ(call(), -EIO) << static_cast<int>(op);
        EXPECT_TRUE(unchanged()) << static_cast<int>(op);
        EXPECT_EQ(call(), 0) << static_cast<int>(op);
    }
    // The values left by the second, successful calls, which shows that the unchanged() checks
    // watched the right fields.
    EXPECT_EQ(board.pin(9).mux(), (PinMux{3, 0x120}));
    EXPECT_EQ(board.pin(9).driveStrength(), 5u);
    EXPECT_EQ(bit, 9u);
}

TEST_F(VemSoc, CallsFailWithoutTheBoardsTable)
{
    // Read from the module's own variable, because the same address is needed to unregister the
    // table and to put it back.
    const Address table = peek<Address>(board.address("socOps"));
    const Address other = kernelCopy(Bytes(sizeof(VEM_SocOps)));
    EXPECT_EQ(board.call("VEM_socRegister", other), -EBUSY);
    // Unregistering a table that is not the current one does nothing, as the watchdog call after
    // it shows.
    board.call("VEM_socUnregister", other);
    EXPECT_EQ(board.call("VEM_watchdogSetTimeout", 1000), 0);

    board.call("VEM_socUnregister", table);
    VEM_DdrAttr attr{};
    EXPECT_EQ(board.call("VEM_watchdogFeed"), -EOPNOTSUPP);
    EXPECT_EQ(board.call("VEM_GetDDRAttr", out(attr)), -EOPNOTSUPP);
    EXPECT_EQ(board.call("VEM_pinmuxGetPin", 9, 0, 0, 0), -EOPNOTSUPP);
    EXPECT_TRUE(refuses("VEM_adcCreate", in(VEM_AdcParams{})));
    // Puts the board's table back, undoing the unregister above.
    EXPECT_EQ(board.call("VEM_socRegister", table), 0);
}

TEST_F(VemSoc, TheClockCountsMonthsFromOneAndYearsInFull)
{
    const Address rtc = own("VEM_rtcCreate", "VEM_rtcDelete", in(VEM_RtcParams{2000}));
    // 29 February 2024 at 23:30, a Thursday: a leap day that a wrong month base or a shortened
    // year would spoil.
    ASSERT_EQ(board.call("VEM_rtcSetTime", rtc, in(VEM_RtcTime{0, 30, 23, 29, 2, 2024, 4})), 0);
    // In turn: a 29 February in a year without one, month 0, a two-digit year, and the largest
    // year the field can hold.
    const VEM_RtcTime absurd[] = {
        {0, 0, 0, 29, 2, 2023}, {0, 0, 0, 1, 0, 2024}, {0, 0, 0, 1, 1, 24}, {0, 0, 0, 1, 1, ~0U}};
    for (const VEM_RtcTime &time : absurd)
        EXPECT_LT(board.call("VEM_rtcSetTime", rtc, in(time)), 0) << bytesOf(time);

    VEM_RtcTime time{};
    ASSERT_EQ(board.call("VEM_rtcGetTime", rtc, out(time)), 0);
    // Compares from the minute onwards, as the clock may tick between set and get. The date of the
    // good call is still there, so the refused ones changed nothing.
    EXPECT_EQ(bytesOf(time).slice(offsetof(VEM_RtcTime, minute)), words({30, 23, 29, 2, 2024, 4}));
}

}  // namespace
}  // namespace rig
