// The device record.
#include <gmock/gmock.h>

#include <ctime>

#include "tests/rig/rig.h"

namespace rig {
namespace {

constexpr u32 kGetRunTime = 0xC0045200;
constexpr u32 kMarkUpdate = 0xC0045201;
constexpr u32 kGetUpdateTime = 0xC0045202;
constexpr u32 kGetMacs = 0xC0045203;
constexpr u32 kGetHistory = 0xC0045204;
constexpr u32 kChangeMac = 0xC0045205;
constexpr u32 kCheckMacs = 0xC0045206;

const std::string kChief = "/mnt/mtd/recordSramFile";
const std::string kBackup = kChief + "BackUp";

class Record : public BoardTest {
protected:
    static int ask(u32 command, const void *first, const void *second = nullptr, const void *third = nullptr)
    {
        return Device("zelRecord").send(command, std::array<const void *, 16>{first, second, third});
    }

    static u32 number(u32 command)
    {
        u32 value = 0;
        EXPECT_EQ(ask(command, &value), 0);
        return value;
    }

    // At 03:04 and some seconds on 2024-06-05.
    static int change(u32 command, u32 second, u8 interface = 0, const char *mac = "")
    {
        const Bytes request = words({second, 4, 3, 5, 6, 2024, 3}) + Bytes{interface} + hex(mac);
        return Device("zelRecord").send(command, Bytes(64).put(0, request));
    }

    void bootWith(const char *eth, const char *eth1, const char *wifi)
    {
        board.withdraw("bootpara");
        board.provideBootpara(
            Bytes(388).put(2, hex(eth)).put(8, hex(eth1)).put(336, hex(wifi)).put(68, ascii(board.hwid.text())));
        board.load();
    }

    static double uptime() { return static_cast<double>(now() / 1s); }
};

TEST_F(Record, RunTimeGrowsEveryQuarterOfAnHourAndSurvivesTheLossOfAFile)
{
    board.load();
    const u32 atStart = number(kGetRunTime);
    EXPECT_NEAR(atStart, uptime() + 10, 2);
    sleep(14min);
    EXPECT_EQ(number(kGetRunTime), atStart);
    sleep(2min);
    EXPECT_NEAR(number(kGetRunTime), atStart + 900, 2);

    const std::function<void()> mishaps[] = {
        [] {},
        [] { writeFile(kChief, noise(556)); },
        [] { removeFile(kChief); },
    };
    for (const auto &mishap : mishaps) {
        const u32 before = number(kGetRunTime);
        board.unload();
        mishap();
        board.load();
        EXPECT_NEAR(number(kGetRunTime), before + uptime() + 10, 2);
    }
}

TEST_F(Record, AFailedSaveCountsNoTimeTwice)
{
    board.load();
    const u32 atStart = number(kGetRunTime);
    const Bytes image = readFile(kChief);
    writeFile(kChief, "");
    writeFile(kBackup, "");
    sleep(16min);
    EXPECT_TRUE(board.logged("Fail to write record!"));
    EXPECT_EQ(Device("zelRecord").ioctl(kMarkUpdate), -1);

    writeFile(kChief, image);
    sleep(15min);
    EXPECT_NEAR(readFile(kBackup).as<u32>(4), atStart + 1800, 2);
}

TEST_F(Record, AnUpdateTimeCountsFromTheNextStart)
{
    board.load();
    const auto marked = static_cast<double>(std::time(nullptr));
    EXPECT_EQ(Device("zelRecord").ioctl(kMarkUpdate), 0);
    EXPECT_EQ(number(kGetUpdateTime), 0U);
    sleep(1min);

    board.reload();
    EXPECT_NEAR(number(kGetUpdateTime), marked, 2);
    EXPECT_EQ(readFile(kChief).slice(4 + 12, 4), le32(0));
}

TEST_F(Record, KeepsTheFirstValidMacsAndNotesOnceALoadWhatHasChanged)
{
    bootWith("00 12 34 56 78 91", "02 00 00 00 01 01", "02 00 00 00 02 01");
    EXPECT_EQ(change(kCheckMacs, 1), 0);
    EXPECT_THAT(readProc("record"), testing::EndsWith("  updateTime 0 ethmac 00:00:00:00:00:00 "
                                                      "ethmac1 02:00:00:00:01:01 wifimac 02:00:00:00:02:01\n"));
    board.unload();

    bootWith("02 00 00 00 00 02", "02 00 00 00 01 01", "02 00 00 00 02 02");
    EXPECT_EQ(change(kCheckMacs, 2), 0);
    EXPECT_EQ(change(kChangeMac, 3, 1, "02 00 00 00 01 03"), 0);
    EXPECT_EQ(change(kCheckMacs, 4), 0);
    board.unload();
    writeFile(kChief, "damaged");
    board.load();

    EXPECT_THAT(readProc("record"), testing::EndsWith("\nethmac0  time:  2024.06.05-03:04:02      Mac 00:12:34:56:78:91"
                                                      "\nethmac1  time:  2024.06.05-03:04:03      Mac 02:00:00:00:01:01"
                                                      "\nwifimac  time:  2024.06.05-03:04:02      Mac 02:00:00:00:02:01"
                                                      "\n"));
    EXPECT_EQ(readFile(kChief).slice(4 + 20, 18), hex("020000000002 020000000201 020000000101"));
    Bytes macs(12);
    EXPECT_EQ(ask(kGetMacs, macs.data(), &macs[6]), 0);
    EXPECT_EQ(macs, hex("020000000002 020000000201"));
}

TEST_F(Record, TheFifthChangeOverwritesTheFirst)
{
    board.load();
    for (u32 second = 1; second <= 5; ++second)
        EXPECT_EQ(change(kChangeMac, second, 0, "02 00 00 00 00 09"), 0);
    EXPECT_EQ(change(kChangeMac, 6, 3, "02 00 00 00 00 0a"), 0);

    Bytes blocks(480, 0xee);
    EXPECT_EQ(ask(kGetHistory, blocks.data(), &blocks[160], &blocks[320]), 0);
    EXPECT_EQ(blocks.slice(0, 32), words({5, 4, 3, 5, 6, 2024, 3, 2}));
    EXPECT_EQ(blocks.slice(130, 16), hex("020000000001 01000000 020000000009"));
    EXPECT_EQ(blocks.slice(160), Bytes(320));
    EXPECT_EQ(readFile(kChief).slice(4 + 40, 480), blocks);
}

TEST_F(Record, ReportsFailedCopies)
{
    board.load();
    for (const u32 command : {kGetRunTime, kGetUpdateTime, kGetMacs, kGetHistory})
        EXPECT_EQ(ask(command, kWildPointer), -1);

    Bytes wifi(6, 0xee);
    EXPECT_EQ(ask(kGetMacs, kWildPointer, wifi.data()), -1);
    EXPECT_EQ(wifi, Bytes(6));
    EXPECT_EQ(Device("zelRecord").ioctl(kChangeMac, kWildPointer), -1);
    EXPECT_EQ(Device("zelRecord").ioctl(0xC0045207), 0);
}

}  // namespace
}  // namespace rig
