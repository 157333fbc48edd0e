// The configuration store: its exported calls, the board without a description, and compiled tables.
#include "tests/core/cfg_fixture.h"

using namespace rig;

namespace {

constexpr u32 kBoardNotFound = 0x20030001;

class CfgStore : public CfgTest {
protected:
    // A compiled table is {address, size} for each identifier.
    int registerTable(const std::map<u32, Bytes> &records)
    {
        // Room for 128 identifiers at 8 bytes each; entries not filled in stay {0, 0}, which means
        // no record.
        Bytes table(128 * 8);
        // The table holds addresses, so the bytes must first be copied to where the driver can
        // read them.
        for (const auto &[id, bytes] : records)
            table.put(8 * id, words({kernelCopy(bytes), bytes.size()}));
        table.put(8 * 126, words({0, 4000}));  // a size without a record counts for nothing
        return board.callInternal("ZEL_cfgRegister", in(table));
    }
};

TEST_F(CfgStore, HandsRecordsToOtherModulesAndRefusesBadRequests)
{
    // Two entries in 32 bytes make 16 each, and the trailer repeats the length of the entries. 127
    // is the highest identifier there is.
    loadWith(peripheralsFile({{63, {2, noise(32), 32}}, {127, {1, noise(128, 2), 128}}}));
    EXPECT_EQ(record(63), noise(32));
    EXPECT_EQ(record(127), noise(128, 2));
    EXPECT_EQ(record(5), Bytes());

    for (const char *call : {"ZEL_cfgGet", "ZEL_cfgGetSize"}) {
        SCOPED_TRACE(call);
        board.clearLog();
        // A value that no answer would give by chance: a refused call must leave it untouched.
        u32 answer = 7;
        EXPECT_EQ(board.call(call, 128, out(answer)), -1);
        EXPECT_EQ(answer, 7u);
        EXPECT_TRUE(board.logged("moduleId 128 too large !"));
        EXPECT_EQ(board.call(call, 63, nullptr), -1);
        EXPECT_TRUE(board.logged("Input params is null !"));
        // Both complaints, for the identifier and for the null pointer, carry the name of the
        // call.
        EXPECT_EQ(board.logCount(std::string("(") + call + "|"), 2u);
    }
}

TEST_F(CfgStore, AcceptsOneMotorVersion)
{
    board.load();
    EXPECT_EQ(board.call("ZEL_MotorCheckVersion", 0x01000000), 0);
    EXPECT_TRUE(board.logged("[zel] zel and motor version are compatible\n"));
    // One more than the accepted number is already refused: the match has to be exact.
    EXPECT_EQ(board.call("ZEL_MotorCheckVersion", 0x01000001), -1);
    EXPECT_TRUE(board.logged("zel version can not match to motor version "));
}

TEST_F(CfgStore, ReportsABoardWithoutADescriptionUntilItHasOne)
{
    board.provide("diagnostics");
    loadWith(std::nullopt);
    for (const char *line :
         {"Not probed, please check it !", "Device not found !", "ZEL_cfgInit()", "Initial Failed !"})
        EXPECT_TRUE(board.logged(line));
    // The fourth argument is not written out and so is expected to be 0.
    EXPECT_EQ(StandIn("TIB_DrvWriteSimp").calls().at(0).args, (std::array<u32, 4>{kBoardNotFound, 0, 1}));
    EXPECT_EQ(board.faults(), std::set{kBoardNotFound});

    board.setPeripheralsFile(hex("ff ff ff ff"));  // too short for a section, and so a board without peripherals
    board.reload();
    EXPECT_TRUE(board.logged("ZEL Driver Initial OK !"));
    EXPECT_TRUE(board.faults().empty());
}

TEST_F(CfgStore, ACompiledTableBecomesOneBlockInPlaceOfAPartlyLoadedFile)
{
    // The trailer of section 77 is 0 and does not match its 32 bytes, so loading stops there with
    // record 63 already stored.
    loadWith(peripheralsFile({{63, {1, noise(16), 16}}, {77, {1, noise(32), 0}}}));
    const auto before = board.resources();

    // Just the size without a record is in this table, so the sum is 0. It is refused before the
    // store is touched, and record 63 survives.
    EXPECT_EQ(registerTable({}), -1);
    EXPECT_TRUE(board.logged("Resource size is zero !"));
    EXPECT_EQ(record(63), noise(16));

    ASSERT_EQ(registerTable({{0, noise(8000)}, {1, noise(140, 2)}, {16, noise(56)}, {20, noise(20, 3)}}), 0);
    // 8000 + 140 + 56 + 20 = 8216: record 16 counts towards the size although it is not stored.
    EXPECT_TRUE(board.logged("[zel] Config size 8216 !\n"));
    EXPECT_EQ(record(0), noise(8000));
    EXPECT_EQ(record(1), noise(140, 2));
    EXPECT_EQ(record(20), noise(20, 3));
    EXPECT_EQ(addressOf(1) - addressOf(0), 8000u);
    // 8000 + 140: record 20 follows record 1 directly, with no gap for record 16.
    EXPECT_EQ(addressOf(20) - addressOf(0), 8140u);
    // Record 16 is left out of the store, 63 came from the file that was replaced, and 126 had a
    // size but no address.
    for (const u32 absent : {16, 63, 126})
        EXPECT_EQ(record(absent), Bytes());
    EXPECT_EQ(board.resources(), before) << "one block has taken the place of the file's one record";
}

TEST_F(CfgStore, ACompiledTableWithoutMemoryLeavesNoStaleRecord)
{
    loadWith(peripheralsFile({{63, {1, noise(16), 16}}}));
    // The size is far beyond what the kernel gives out, so the allocation fails without fault
    // injection.
    const Bytes table = Bytes(128 * 8).put(0, words({kernelCopy(noise(4)), 0xF0000000}));

    EXPECT_EQ(board.callInternal("ZEL_cfgRegister", in(table)), -1);
    EXPECT_TRUE(board.logged("Memory alloc fail !"));
    EXPECT_TRUE(board.logged("ZEL_cfgMemAlloc() !"));
    EXPECT_EQ(record(0), Bytes());
    // Unlike the refusal of an empty table, this failure comes after the old records are dropped,
    // so the file's record is gone too.
    EXPECT_EQ(record(63), Bytes());
}

}  // namespace
