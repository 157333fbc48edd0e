// Loading and unloading, the module parameters, fault reporting and the boot parameters.
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

#include "tests/rig/rig.h"

namespace rig {
namespace {

using Entry = BoardTest;

TEST_F(Entry, LoadsUnloadsAndLoadsAgain)
{
    board.load("gBaseline=7 sdk=3 packLanguage=English");
    EXPECT_TRUE(board.logged("[zel] BASE_LINE: 7\n"));
    EXPECT_EQ(board.callInternal("ZEL_getSdkVersion"), 3);
    EXPECT_EQ(peekText(board.callInternal<Address>("ZEL_getPackLanguage")), "English");

    board.reload();
    EXPECT_EQ(board.logCount("[zel] ZEL Driver Initial OK !\n"), 2U);
    EXPECT_EQ(board.logCount("[zel] ZEL Driver Exit OK !\n"), 1U);
}

TEST_F(Entry, TheMakersDirectoryOutlivesTheDriverUntilItIsCut)
{
    board.load();
    board.unload();
    EXPECT_TRUE(fileExists("/proc/vunek"));
    board.load();

    board.reload("cutP2p=1");
    EXPECT_FALSE(fileExists("/proc/vunek"));
    board.reload("cutP2p=1");
    EXPECT_EQ(board.logCount("cutP2p program..."), 1U);
}

TEST_F(Entry, AFailedStepIsNamedAndTheRestStillStarts)
{
    board.hwid.product = std::string(32, 'x');
    board.load();
    EXPECT_THAT(board.log(), testing::ContainsRegex(R"(\[zel\] ERROR  \(ZEL_drvInit\|[0-9]+\): ZEL_hwidInit\(\))"));
    EXPECT_FALSE(board.logged("ZEL_cfgInit()"));
    EXPECT_TRUE(board.logged("ZEL Driver Initial Failed !"));
    EXPECT_TRUE(Device::exists("zelMisc"));
}

TEST_F(Entry, TheDiagnosticsServiceMayComeAndGo)
{
    board.load();
    board.clearLog();
    board.callInternal("ZEL_tibWrite", 0x1234, 5, 6);
    EXPECT_THAT(board.log(), testing::ContainsRegex(R"(\[zel\] WARN  \(ZEL_tibWrite\|[0-9]+\): No TIB!)"));

    board.provide("diagnostics");
    StandIn("TIB_DrvWriteSimp").returns(1);
    StandIn("TIB_DrvRemoveSimp").returns(1);
    board.callInternal("ZEL_tibWrite", 0x1234, 5, 6);
    board.callInternal("ZEL_tibRemove", 0x1234);
    EXPECT_EQ(StandIn("TIB_DrvWriteSimp").calls().at(0).args, (std::array<u32, 4>{0x1234, 5, 6}));
    EXPECT_TRUE(board.logged("TIB_DrvWriteSimp 0x1234 failed"));
    EXPECT_TRUE(board.logged("TIB_DrvRemoveSimp 0x1234 failed"));
    EXPECT_EQ(board.withdraw("diagnostics"), 0);
}

class BootParameters : public BoardTest {
protected:
    Bytes loadedFrom(std::optional<std::string> file)
    {
        board.setBootFile(std::move(file));
        board.clearLog();
        board.load();
        Bytes record = peek(board.address("zel:bootpara"), 388);
        board.unload();
        return record;
    }

    static Bytes defaults() { return Bytes(388).put(0, hex("01 00 00 12 34 56 78 91")).put(26, ascii("FFFFFFFF")); }
};

TEST_F(BootParameters, AKeyCountsOnlyAsTheFirstWordOfALine)
{
    const Bytes record = loadedFrom("HWID=VIDEO:1:2\r\nethaddr=02:fd:33:4A:55:66\nIDLE=1\nfd_old=9\n ID ABC\n"
                                    "fd=-0x10\nappauto=0x0\nqv_keyboard=1\ntwoeyes_devtype=258");
    EXPECT_EQ(record, Bytes(388)
                          .put(0, hex("00 01 02 fd 33 4a 55 66"))
                          .put(26, ascii("ABC"))
                          .put(60, hex("f0 ff ff ff"))
                          .put(68, ascii("VIDEO:1:2"))
                          .put(363, hex("02")));
}

TEST_F(BootParameters, MissingAndWrongValuesGetDefaults)
{
    EXPECT_EQ(loadedFrom(""), defaults());
    EXPECT_TRUE(board.logged("get HWID failed!"));

    EXPECT_EQ(loadedFrom("appauto=7\nqv_keyboard=3\nID\nethaddr=aa:bb-cc\n"), defaults().put(2, hex("aabb 0000 0000")));
    for (const char *error : {"we got appauto is 7", "we got qv_keyboard is 3", "ID is NULL!", "mac is wrong"})
        EXPECT_TRUE(board.logged(error));
}

TEST_F(BootParameters, LongValuesAreCutAndALongFileIsReadInPart)
{
    const std::string file = "ID=" + std::string(40, 'i') + "\nHWID=" + std::string(1000, 'h') + "\nfd=5\n";
    EXPECT_EQ(loadedFrom(file), defaults().put(26, Bytes(31, 'i')).put(68, Bytes(255, 'h')));
}

TEST_F(BootParameters, WithoutAFileTheRecordStaysZero)
{
    EXPECT_EQ(loadedFrom(std::nullopt), Bytes(388));
    EXPECT_TRUE(board.logged("access /var/tmp/BootInfo/bootpara failed!"));
    EXPECT_TRUE(board.logged("[zel] ZEL_initBootParameter failed!!!\n"));
}

// After a load without the file, the file's read goes wrong as `spoil` makes it, and logs `error`.
void expectAFailedReadLeavesTheRecordZero(Board &board, const std::function<void()> &spoil, const char *error)
{
    constexpr const char *kFile = "/var/tmp/BootInfo/bootpara";
    board.setBootFile(std::nullopt);
    board.load();
    board.clearLog();
    spoil();
    std::filesystem::remove(kFile);

    EXPECT_EQ(peek(board.address("zel:bootpara"), 388), Bytes(388));
    EXPECT_TRUE(board.logged(error));
    EXPECT_TRUE(board.logged("get boot para from file failed, please check again"));
}

TEST_F(BootParameters, AFileThatCannotBeOpenedLeavesTheRecordZero)
{
    expectAFailedReadLeavesTheRecordZero(
        board,
        [&] {
            std::filesystem::create_directories("/var/tmp/BootInfo/bootpara");
            board.callInternal("ZEL_initBootParameter");
        },
        "open /var/tmp/BootInfo/bootpara failed!");
}

TEST_F(BootParameters, NoMemoryForTheFileLeavesTheRecordZero)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    expectAFailedReadLeavesTheRecordZero(
        board,
        [&] {
            writeFile("/var/tmp/BootInfo/bootpara", "ID=ABC\nappauto=0\n");
            board.failAllocation(1);
            board.callInternal("ZEL_initBootParameter");
            EXPECT_TRUE(board.allocationFailed());
            board.failAllocation(0);
        },
        "init bootpara: malloc size 1024 failed!");
}

TEST_F(BootParameters, AnotherModulesRecordWinsAndIsNotHeld)
{
    const Bytes record = noise(388).put(68, ascii("Cam:1:2:3") + hex("00"));
    board.provideBootpara(record);
    board.load();
    EXPECT_EQ(peek(board.address("zel:bootpara"), 388), record);
    EXPECT_EQ(board.withdraw("bootpara"), 0);
}

}  // namespace
}  // namespace rig
