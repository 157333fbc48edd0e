// What the driver tells of the SoC: reserved memory, attributes, registers, and the CPU's revision.
#include "tests/core/memlimit_file.h"
#include "tests/core/misc_fixture.h"

using namespace rig;

namespace {

using Hardware = MiscTest;

Bytes counting(u8 first, size_t count)
{
    Bytes bytes;
    while (bytes.size() < count)
        bytes.push_back(first++);
    return bytes;
}

TEST_F(Hardware, TheReservedWindowComesFromTheDeviceTreeAlone)
{
    const std::string parent = "/reserved-memory";
    const std::string node = parent + "/memlimit";
    const auto expectRefusal = [&](const char *line) {
        board.clearLog();
        EXPECT_EQ(ask(75, 8), Bytes());
        EXPECT_TRUE(board.logged(line));
    };
    load();
    board.provide("device_tree");

    EXPECT_EQ(ask(75, 8), words({0x9e000000, 0x100000}));
    EXPECT_EQ(sendWild(75), -1);
    {
        const MemlimitFile file("a:9e001000 l:1000");
        EXPECT_EQ(ask(75, 8), Bytes());
    }

    setInTree(parent, "#address-cells", be32(2));
    expectRefusal("get ret property failed");
    setInTree(node, "reg", be32(1) + be32(0x2000) + be32(3) + be32(0x400));
    EXPECT_EQ(ask(75, 8), words({0x2000, 0x400}));
    setInTree(node, "reg", be32(1) + be32(0x2000) + be32(3) + be32(0));
    expectRefusal("memlimit val have problem: 0x2000, 0x0");
    setInTree(parent, "#address-cells", be32(3));
    expectRefusal("addcells is failed");
    hideInTree(node);
    expectRefusal("get memlimit property failed");
    hideInTree(parent);
    expectRefusal("open reserved-memory failed");
}

TEST_F(Hardware, TheSummaryTakesTheNamedWordsOfEachUnitAndFailsOnlyWithTheNetwork)
{
    using enum Soc::Op;
    board.soc.setAttributes(CpuAttr, counting(0x10, 16));
    board.soc.setAttributes(DdrAttr, counting(0x20, 56).put(16, hex("05")));
    board.soc.setAttributes(FlashAttr, counting(0x60, 16));
    board.soc.setAttributes(MmcAttr, counting(0x70, 16));
    board.soc.setAttributes(AudioAttr, counting(0x80, 16));
    board.soc.setAttributes(NetAttr, counting(0x90, 16));
    load();

    Bytes expected(336);
    expected.put(0, counting(0x10, 4)).put(16, counting(0x20, 16)).put(32, ascii("LPDDR4"));
    expected.put(44, hex("31 33 32 34")).put(56, counting(0x40, 24));
    expected.put(128, counting(0x60, 8)).put(140, counting(0x6C, 4));
    expected.put(184, counting(0x70, 8)).put(196, counting(0x7C, 4));
    expected.put(240, counting(0x80, 12)).put(288, counting(0x90, 12));
    EXPECT_EQ(ask(81, 336), expected);
    EXPECT_EQ(sendWild(81), -1);

    board.soc.setAttributes(DdrAttr, counting(0x20, 56).put(16, hex("09")));
    board.soc.fail(MmcAttr);
    EXPECT_EQ(ask(81, 336), expected.put(32, ascii("unknow")).put(184, Bytes(16)));
    board.soc.fail(NetAttr);
    EXPECT_EQ(ask(81, 336), Bytes());
    EXPECT_TRUE(board.logged("MISC_ioctl: HDTool get info fail!"));
}

TEST_F(Hardware, RegistersAreDumpedByWholeWordsWithinBounds)
{
    constexpr u32 kPl031Identity = 0x1c170fe0;
    Bytes buffer = untouched(0x10004);
    const auto dump = [&](u32 physical, u32 length, const void *to) {
        return send(82, words({physical, length, reinterpret_cast<uintptr_t>(to)})).result;
    };
    load();

    EXPECT_EQ(dump(kPl031Identity, 10, buffer.data()), 0);
    EXPECT_EQ(buffer.slice(0, 11), hex("31000000 10000000 0000 ee"));
    EXPECT_EQ(dump(0x9f000000, 0x10000, buffer.data()), 0);
    EXPECT_EQ(dump(1, 0, kWildPointer), 0);

    EXPECT_EQ(dump(0x9f000000, 0x10004, buffer.data()), -1);
    EXPECT_EQ(dump(0x9f000002, 4, buffer.data()), -1);
    EXPECT_EQ(dump(0xfffffffc, 8, buffer.data()), -1);
    EXPECT_EQ(dump(kPl031Identity, 4, kWildPointer), -1);
    EXPECT_EQ(board.logCount("MISC_ioctl: dump regs Failed!"), 4u);
    EXPECT_EQ(sendWild(82), -1);
}

constexpr u32 kGetRevision = 0xC0044300;
constexpr u32 kGetId = 0xC0044301;
constexpr const char *kCpuFile = "/proc/joq_root/zelCpu/cpuVer";

TEST_F(Hardware, TheCpuTellsItsRevisionAndIdentityOnAnyBoard)
{
    board.soc.setCpuId(counting(0, 256));
    loadBare();
    const Device cpu("zelCpu");

    for (const auto &[code, text] : {std::pair{0u, "PG1.0"}, {1, "PG1.1"}, {2, "PG2.0"}, {3, "PG2.1"}, {7, "PG3.0"}}) {
        board.soc.setCpuRevision(code);
        EXPECT_EQ(ask(cpu, kGetRevision, 12), ascii(text) + Bytes(7));
    }
    EXPECT_EQ(ask(cpu, kGetId, 256), counting(0, 256));
    EXPECT_EQ(ask(cpu, 0xC0044302, 4), untouched(4));
    EXPECT_EQ(cpu.ioctl(kGetRevision, kWildPointer), -1);
    EXPECT_EQ(cpu.ioctl(kGetId, kWildPointer), -1);

    board.clearLog();
    EXPECT_EQ(readProc(kCpuFile), "PG3.0\n");
    EXPECT_TRUE(board.logged("cpu_id : \n3f3e3d3c\n3b3a3938\n"));
    EXPECT_TRUE(board.log().ends_with("07060504\n03020100\n"));

    board.soc.fail(Soc::Op::CpuId);
    EXPECT_EQ(ask(cpu, kGetId, 256), Bytes());
    EXPECT_EQ(readProc(kCpuFile), "PG3.0\n");
    EXPECT_EQ(board.logCount("Not support get ID!"), 2u);
    board.soc.fail(Soc::Op::CpuRevision);
    EXPECT_EQ(ask(cpu, kGetRevision, 12), Bytes());
    EXPECT_EQ(readProc(kCpuFile), "");
}

}  // namespace
