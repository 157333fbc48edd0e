// The clock class: choosing the chip, /dev/zelRtc and the proc file.
#include "tests/board/rtc_fixture.h"
#include "tests/rig/start_steps.h"
#include "tests/sweep/not_started.h"

namespace rig {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Tests the clock class above the chip drivers: the probe, the requests of zelRtc, its proc
// commands and its behaviour when something fails. Most of it runs on an RX8010, while RtcChips
// repeats the common behaviour on each I2C chip. Configuration and faults wanted during the probe
// must be in place before board.load(), because the load chooses the chip. Later faults are set on
// the port, whose transfer count also shows whether a request got as far as the chip.
class Rtc : public RtcTest {
protected:
    Rx8010 &chip = fit<Rx8010>(ZEL_RTC_RX8010);
};

// What the chips on I2C do alike.
class RtcChips : public RtcTest, public testing::WithParamInterface<u32> {
protected:
    // The port of the row's chip.
    Port &fitChip()
    {
        // fit both attaches the model and names its type in the configuration, so this has to run
        // before the load.
        if (GetParam() == ZEL_RTC_RX8900)
            return fit<Rx8900>(ZEL_RTC_RX8900).port();
        return fit<Rx8010>(ZEL_RTC_RX8010).port();
    }
};

INSTANTIATE_TEST_SUITE_P(Chips, RtcChips, testing::Values(ZEL_RTC_RX8010, ZEL_RTC_RX8900),
                         [](const auto &info) { return info.param == ZEL_RTC_RX8900 ? "Rx8900" : "Rx8010"; });

TEST_P(RtcChips, KeepsTheTimeThatWasSet)
{
    fitChip();
    board.load();
    const Device rtc("zelRtc");

    // Ten seconds before midnight on 28 February of a leap year: 70 seconds later it must be 00:01
    // on the 29th, with the weekday gone from 3 to 4.
    ASSERT_EQ(rtc.send(kWriteTime, Time{50, 59, 23, 28, 2, 2024, 3}), 0);
    sleep(70s);

    const Time time = rtc.query<Time>(kReadTime);
    EXPECT_THAT(time, testing::ElementsAre(testing::Le(1U), 1, 0, 29, 2, 2024, 4));
    EXPECT_TRUE(board.logged(GetParam() == ZEL_RTC_RX8900 ? "[zel] Choose RtcType: 4 -> RX8900 \n"
                                                          : "[zel] Choose RtcType: 3 -> RX8010 \n"));
}

TEST_P(RtcChips, ReportsAFailedReadAndAFailedWriteOfTheTime)
{
    Port &port = fitChip();
    board.provide("diagnostics");
    board.load();
    const Device rtc("zelRtc");
    // The transfers that carry the registers: the RX8010 names the register in a transfer of its own.
    const bool apart = GetParam() == ZEL_RTC_RX8010;

    // The RX8010 reads register 1f in two transfers and names register 10 in a third, so the
    // fourth is the one that brings the time.
    port.failNth(apart ? 4 : 1);
    EXPECT_EQ(rtc.refuse(kReadTime, Bytes(28, 0xEE)), Bytes(28, 0xEE));
    EXPECT_EQ(board.faults(), std::set<u32>{0x5030001A});
    EXPECT_TRUE(board.logged("Fail to read time!"));

    // On the RX8010 the first transfer of a write stops the clock and the second carries the
    // calendar.
    port.failNth(apart ? 2 : 1);
    EXPECT_EQ(rtc.send(kWriteTime, Time{0, 0, 0, 1, 1, 2030, 0}), -1);
    EXPECT_EQ(board.faults(), (std::set<u32>{0x5030001A, 0x5030001B}));
}

TEST_F(Rtc, AcceptsOnlyRealDates)
{
    // The rows stand at the limits: 2000 is a leap year and 2100 is not, and years run from 1970
    // to 9999. The weekday has to be below 7 but need not match the date, since 29 February 2024
    // passes with 0.
    const struct {
        Time time;
        bool valid;
    } cases[] = {
        {{0, 0, 0, 29, 2, 2000, 0}, true},     {{0, 0, 0, 29, 2, 2024, 0}, true},  {{0, 0, 0, 29, 2, 2023, 0}, false},
        {{0, 0, 0, 29, 2, 2100, 0}, false},    {{0, 0, 0, 1, 1, 1970, 0}, true},   {{0, 0, 0, 31, 12, 1969, 0}, false},
        {{59, 59, 23, 31, 12, 9999, 6}, true}, {{0, 0, 0, 31, 4, 2024, 0}, false}, {{0, 0, 0, 0, 1, 2024, 0}, false},
        {{0, 0, 0, 1, 0, 2024, 0}, false},     {{0, 0, 0, 1, 13, 2024, 0}, false}, {{60, 0, 0, 1, 1, 2024, 0}, false},
        {{0, 60, 0, 1, 1, 2024, 0}, false},    {{0, 0, 24, 1, 1, 2024, 0}, false}, {{0, 0, 0, 1, 1, 2024, 7}, false},
    };
    board.load();
    const Device rtc("zelRtc");

    for (const auto &[time, valid] : cases) {
        SCOPED_TRACE(testing::PrintToString(time));
        chip.port().clear();
        EXPECT_EQ(rtc.send(kWriteTime, time), valid ? 0 : -1);
        // A refused time must be stopped before it causes a transfer.
        EXPECT_EQ(chip.port().count() > 0, valid);
    }
    EXPECT_TRUE(board.logged("year 2023 mon 2 mday 29 wday 0 hour 0 min 0 sec 0"));

    board.clearLog();
    // This is 31 April 2024 in the chip's own digits. Times that are read go through a check as
    // well, and the caller's buffer stays as it was.
    chip.setCalendar(hex("00 00 00 01 31 04 24"));
    EXPECT_EQ(rtc.refuse(kReadTime, Bytes(28, 0xEE)), Bytes(28, 0xEE));
    EXPECT_TRUE(board.logged("The time is invalid !"));
}

TEST_F(Rtc, SramOutlivesTheDriverAndTheReservedMemory)
{
    // 143 is the longest request, and 109 + 143 = 252 ends it exactly at the end of the area.
    const Bytes data = noise(143);
    board.load();
    ASSERT_EQ(sram(Device("zelRtc"), kWriteSram, 109, 143, data.data()), 0);

    board.unload();
    // Clearing the reserved memory leaves the files as the source of the data.
    board.writeReserved(512, Bytes(256));
    board.load();

    Bytes back(143);
    EXPECT_EQ(sram(Device("zelRtc"), kReadSram, 109, 143, back.data()), 0);
    EXPECT_EQ(back, data);
}

TEST_F(Rtc, RefusesBadRequests)
{
    board.load();
    const Device rtc("zelRtc");
    Bytes buffer(144, 0xaa);
    chip.port().clear();

    // Clearing the log after each refusal makes sure that the next message belongs to its own
    // request.
    const auto expectRefusal = [&](int result, const char *error) {
        EXPECT_EQ(result, -1) << error;
        EXPECT_TRUE(board.logged(error));
        board.clearLog();
    };
    expectRefusal(sram(rtc, kReadSram, 0, 144, buffer.data()), "The data len is too long !");
    expectRefusal(sram(rtc, kWriteSram, 0, 144, buffer.data()), "The data len is too long !");
    // Length 3 is allowed, but 250 + 3 = 253 passes the end at 252.
    expectRefusal(sram(rtc, kReadSram, 250, 3, buffer.data()), "Fail to read sram!");
    // Offset and length add up to 1 in 32 bits, so a check of the plain sum would let this
    // through.
    expectRefusal(sram(rtc, kWriteSram, 0xffffffff, 2, buffer.data()), "Fail to write sram !");
    expectRefusal(sram(rtc, kReadSram, 0, 4, kWildPointer), "Copy data to user failed !");
    expectRefusal(sram(rtc, kWriteSram, 0, 4, kWildPointer), "Copy data from user failed !");
    expectRefusal(rtc.ioctl(kReadSram, kWildPointer), "Copy data from user failed !");
    expectRefusal(rtc.ioctl(kWriteTime, kWildPointer), "Copy data from user failed !");
    expectRefusal(rtc.ioctl(0xC0045204, buffer.data()), "The cmd 3221508612 is invalid ");
    EXPECT_EQ(chip.port().count(), 0U);
    EXPECT_EQ(buffer, Bytes(144, 0xaa));
    // This comes after the count of transfers, because the time is fetched from the chip before it
    // can be copied out.
    expectRefusal(rtc.ioctl(kReadTime, kWildPointer), "Copy data to user failed !");
}

TEST_F(Rtc, OpensTheChipForTheFirstUserAndAgainAfterAFailure)
{
    board.load();
    // The failed open must leave the class able to try again, which the next open proves.
    chip.port().failNext();
    EXPECT_EQ(Device::tryOpen("zelRtc"), -1);
    EXPECT_TRUE(board.logged("Fail to open rtc device"));

    Device first("zelRtc");
    chip.port().clear();
    const Device second("zelRtc");
    // The second user still holds the device, so this close must not shut the chip. The read at
    // the end needs it open.
    first.close();
    EXPECT_EQ(chip.port().count(), 0U);
    EXPECT_EQ(second.send(kReadTime, Time{}), 0);
}

TEST_F(Rtc, WithoutAChipTheDeviceExistsAndFails)
{
    // Every transfer fails from before the probe on, so no chip is found. The load still finishes
    // and makes the device, whose requests then fail.
    chip.port().failAll();
    board.load();
    EXPECT_TRUE(board.logged("Can't get the rtc 3 !"));
    EXPECT_TRUE(board.logged("ZEL Driver Initial OK !"));

    EXPECT_EQ(Device("zelRtc").refuse(kReadTime, Bytes(28, 0xEE)), Bytes(28, 0xEE));
    EXPECT_TRUE(board.logged("rtc has trouble!"));
    EXPECT_EQ(readProc("zelRtc"), "RTC_readTime failed !!\n");
}

TEST_F(Rtc, ProbesByTypeNumberWithTheSecondTypeFirst)
{
    constexpr u32 kOtherBus = 2;
    board.attach<Rx8900>(kOtherBus, RxClock::kAddress);
    // An RX8010 sits on the first bus and an RX8900 on the second. In the first row both would
    // answer, and type 3 wins over type 4. With mode 1, 0x0403 holds a type in each byte, 3 and 4,
    // and 4 is found on the second bus. With mode 0 the same value matches no type.
    const struct {
        u32 type;
        u16 secondType;
        u16 mode;
        const char *outcome;
    } cases[] = {
        {ZEL_RTC_RX8010, ZEL_RTC_RX8900, 0, "3 -> RX8010"},
        {ZEL_RTC_RX8010, ZEL_RTC_RX8010, 0, "Can't get the rtc 3 !"},  // sought on the second bus alone
        {ZEL_RTC_RX8130, 0x0403, 1, "4 -> RX8900"},
        {ZEL_RTC_RX8130, 0x0403, 0, "Can't get the rtc 5 !"},
    };
    for (const auto &c : cases) {
        board.configure(zel::ModuleId::Rtc, ZEL_RtcCfg{.type = c.type,
                                                       .first = {kBus},
                                                       .secondType = c.secondType,
                                                       .secondTypeMode = c.mode,
                                                       .second = {kOtherBus}});
        board.clearLog();
        board.load();
        EXPECT_TRUE(board.logged(c.outcome));
        board.unload();
    }
}

TEST_F(Rtc, ProcCommandsWorkWithNoDeviceOpenAndAnswerOnce)
{
    board.load();

    // The result 15 is the full length of the command. Each value is cut to a byte, so 300 is
    // stored as 300 - 256 = 44.
    EXPECT_EQ(writeProc("zelRtc", "put 5 2 7  300\n"), 15);
    EXPECT_EQ(readProc("zelRtc"), "Sramwrite:data: 7, 7data: 300, 7\n");
    writeProc("zelRtc", "g 5 2\n");
    EXPECT_EQ(readProc("zelRtc"), "SramBuf[0]:  7 \nSramBuf[1]:  44 \n");

    // The order is year, month, day, hour, minute, second, weekday. Weekday 7 sets the bit 80, a
    // value that the device's own request would refuse.
    writeProc("zelRtc", "s 2131 12 5 8 9 10 7\n");  // not validated
    EXPECT_EQ(chip.calendar().slice(1), hex("09 08 80 05 12 31"));
    EXPECT_EQ(readProc("zelRtc"), "set:2131 12 5, 8:9:10 7\n");
    // The answer to a command is read once, and the next read shows the time again. The text stops
    // at the tens of the seconds because the clock runs.
    EXPECT_THAT(readProc("zelRtc"), StartsWith("[zel] 2031 12 5, 8:9:1"));
    writeProc("zelRtc", "r\n");
    EXPECT_TRUE(board.logged("[zel] 2031 12 5, 8:9:1"));
}

TEST_F(Rtc, ProcCommandsExplainTheirMistakes)
{
    // Several rows are one step too far: 144 is one over the longest request, 252 is the first
    // offset behind the area, and 251 with two values crosses its end. The third p promises three
    // values but brings two, and the last year does not fit in 32 bits.
    const std::pair<const char *, const char *> cases[] = {
        {"x", "command error!!"},
        {"g", "input addr error !!"},
        {"g 1 many", "input count error !!"},
        {"g 0 144", "The data len is too long !"},
        {"g 252 1", " proc RTC_readSram  failed!"},
        {"p 0 3 1 2", "input data error!"},
        {"p 0 -1 1", "input data error!"},
        {"p 251 2 1 2", " proc RTC_writeSram  failed!"},
        {"s 2024 1 2 3 4 5", "input wday error !!"},
        {"s 99999999999 1 2 3 4 5 6", "input year error !!"},
    };
    board.load();
    for (const auto &[command, error] : cases) {
        board.clearLog();
        writeProc("zelRtc", command);
        EXPECT_THAT(readProc("zelRtc"), HasSubstr(error)) << command;
        EXPECT_TRUE(board.logged(error));
    }
    // The refused p commands began at offset 0 with the value 1, so a zero here shows that none of
    // them stored a part.
    writeProc("zelRtc", "g 0 1");
    EXPECT_EQ(readProc("zelRtc"), "SramBuf[0]:  0 \n");
}

// The fixture finds whatever a failed start leaves behind.
TEST_F(Rtc, UnloadsCleanWhicheverAllocationOfTheLoadFailed)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    failEachAllocation(
        board,
        [&] {
            board.load();
            return 0;
        },
        [&](const FailedRun &) {
            // A load that failed early may have made no device. Where there is one, the open may
            // fail, but it must not disturb the unload that follows.
            if (Device::exists("zelRtc"))
                Device::tryOpen("zelRtc");
            board.unload();
            return true;
        });
}

using sweep::NotStarted;
using sweep::Unstarted;

// Without its chip, or without a start, the class fails every request of the devices that stay.
const NotStarted kUnstarted[] = {
    NotStarted{"ClockWithoutItsChip",
               [](Board &board) {
                   // No chip is attached, so the probe finds nothing on this bus. The number is
                   // written out because kBus is protected inside RtcTest.
                   board.configure(zel::ModuleId::Rtc,
                                   ZEL_RtcCfg{.type = ZEL_RTC_RX8010, .first = {1}, .secondType = ZEL_RTC_NONE});
               },
               {"zelRtc"}},
};

INSTANTIATE_TEST_SUITE_P(Board, Unstarted, testing::ValuesIn(kUnstarted), Unstarted::name);

}  // namespace
}  // namespace rig
