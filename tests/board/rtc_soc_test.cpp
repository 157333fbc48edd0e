// The SoC's clock, on QEMU's own clock chip, and its two SRAM areas.
#include "tests/board/rtc_fixture.h"

namespace rig {
namespace {

// Tests the SoC clock through the kernel's own RTC, and the two file areas that keep its SRAM.
// Each area is a file with a BackUp beside it, and a load settles which area's contents survive.
// The SRAM test lets the driver make sound images first, then plants them in different
// combinations and loads again.
const std::string kA = "/mnt/mtd/socRtcSram";
const std::string kB = "/mnt/mtd/RtcSramFile";

class RtcSoc : public RtcTest {
protected:
    RtcSoc() { board.configure(zel::ModuleId::Rtc, ZEL_RtcCfg{.type = ZEL_RTC_SOC, .secondType = ZEL_RTC_NONE}); }

    // The image that the driver stores for an area that begins with this byte.
    Bytes imageWith(u8 byte)
    {
        board.load();
        EXPECT_EQ(sram(Device("zelRtc"), kWriteSram, 0, 1, &byte), 0);
        board.unload();
        EXPECT_EQ(readFile(kA), readFile(kB));
        return readFile(kA);
    }

    static void writePair(const std::string &path, const Bytes &image)
    {
        // File and BackUp get the same image, so a damaged area has no sound copy of its own to
        // recover from.
        writeFile(path, image);
        writeFile(path + "BackUp", image);
    }
};

TEST_F(RtcSoc, SetsAndReadsTheKernelsClock)
{
    board.load();
    const Device rtc("zelRtc");
    // The test moves the machine's real clock, so the last step puts this time back.
    const Time before = rtc.query<Time>(kReadTime);

    ASSERT_EQ(rtc.send(kWriteTime, Time{0, 30, 12, 29, 2, 2024, 0}), 0);
    // Seconds may have moved on. The weekday sent was 0, but the answer is 4, the Thursday that
    // belongs to the date.
    EXPECT_THAT(rtc.query<Time>(kReadTime), testing::ElementsAre(testing::_, 30, 12, 29, 2, 2024, 4));
    EXPECT_EQ(readProc("/sys/class/rtc/rtc0/date"), "2024-02-29\n");

    writeProc("zelRtc", "s 2024 13 1 0 0 0 0");
    EXPECT_TRUE(board.logged("VEM_rtcSettTime error"));
    EXPECT_EQ(rtc.send(kWriteTime, before), 0);
}

TEST_F(RtcSoc, EitherSramAreaRestoresTheOther)
{
    const Bytes a = imageWith(0xaa);
    const Bytes b = imageWith(0xbb);
    const Bytes damaged = noise(256);
    // When both areas are sound but differ, B wins, so 0xaa against 0xbb gives 0xbb. With both
    // damaged the data reads as zero.
    const struct {
        const Bytes &inA, &inB;
        u8 expected;
        const char *log;
    } cases[] = {
        {a, b, 0xbb, "] A B OK  \n"},
        {a, damaged, 0xaa, "] A OK  \n"},
        {damaged, b, 0xbb, "] B OK  \n"},
        {damaged, damaged, 0x00, "] A B BAD  \n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.log);
        writePair(kA, c.inA);
        writePair(kB, c.inB);
        // With the reserved memory cleared, the contents have to come from the files.
        board.writeReserved(512, Bytes(256));
        board.clearLog();
        board.load();

        // A start value that no row expects shows that the read really filled the byte.
        u8 byte = 0x55;
        EXPECT_EQ(sram(Device("zelRtc"), kReadSram, 0, 1, &byte), 0);
        EXPECT_EQ(byte, c.expected);
        EXPECT_TRUE(board.logged(c.log));
        for (const std::string &path : {kA, kA + "BackUp", kB, kB + "BackUp"})
            EXPECT_EQ(readFile(path).slice(4), Bytes(252).put(0, Bytes{'1', c.expected})) << path;
        board.unload();
    }
}

}  // namespace
}  // namespace rig
