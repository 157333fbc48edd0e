// /dev/zelPartion, and the same table through the misc device.
#include "tests/core/misc_fixture.h"

using namespace rig;

namespace {

constexpr u32 kGetTable = 0xC0045800;
constexpr u32 kGetDetails = 0xC0045806;
constexpr const char *kNode = "/flash@0/partitions";
constexpr const char *kBoot = "/flash@0/partitions/boot";
constexpr const char *kSystem = "/flash@0/partitions/system";

Bytes name(std::string_view text) { return Bytes(16).put(0, ascii(text)); }

class Partitions : public MiscTest {
protected:
    Bytes details(const Device &device)
    {
        const u32 count = exchange(device, kGetDetails, words({99, 0})).bytes.as<u32>();
        Bytes list = untouched(count * 56 + 4);
        const u32 address = reinterpret_cast<uintptr_t>(list.data());
        EXPECT_EQ(exchange(device, kGetDetails, words({0, address})).bytes, words({count, address}));
        EXPECT_EQ(list.slice(count * 56), untouched(4));
        return list.slice(0, count * 56);
    }

    int restart()
    {
        board.callInternal("ZEL_PartionExit");
        board.clearLog();
        return board.callInternal("ZEL_PartionInit");
    }
};

TEST_F(Partitions, ComeFromTheDeviceTreeInOneOrTwoCells)
{
    load();
    const Bytes table = Bytes(1540)
                            .put(0, le32(2))
                            .put(4, name("boot") + words({0x100000, 0, 0, 0x100000}))
                            .put(52, name("system") + words({0xe00000, 0x200000, 0, 0x1000000}));
    EXPECT_EQ(ask(Device("zelPartion"), kGetTable, 1540), table);
    EXPECT_EQ(ask(7, 1540), table);
    EXPECT_EQ(sendWild(7), -1);

    board.provide("device_tree");
    setInTree(kNode, "#size-cells", be32(2));
    setInTree(kSystem, "part_name", ascii("a-name-of-20-letters") + Bytes(1));
    for (const char *node : {kBoot, kSystem}) {
        setInTree(node, "part_size", be32(1) + be32(2));
        setInTree(node, "part_offset", be32(3) + be32(4));
        setInTree(node, "part_backupOffset", be32(5) + be32(6));
    }
    ASSERT_EQ(restart(), 0);
    EXPECT_EQ(details(Device("zelPartion")).slice(56), name("a-name-of-20-le") + words({2, 1, 4, 3, 0, 0, 6, 5, 0, 0}));
    EXPECT_EQ(ask(7, 1540).slice(20, 16), words({2, 4, 0, 6}));
}

TEST_F(Partitions, AnIncompleteDescriptionGivesNoTableAndDoesNotFailTheLoad)
{
    board.provide("device_tree");
    hideInTree(kNode);
    load();
    EXPECT_TRUE(board.logged("open flashNode failed, parent_onde is NULL."));
    EXPECT_TRUE(board.logged("ZEL_PartionInit()"));
    EXPECT_TRUE(board.logged("ZEL Driver Initial OK !"));

    for (const auto &[property, line] : {std::pair{"part_name", "get part_name failed"},
                                         {"part_offset", "read part_offset failed"},
                                         {"part_size", "read part_size failed"},
                                         {"part_backupOffset", "read offset failed"}}) {
        board.call("tree_restore");
        hideInTree(kSystem, property);
        EXPECT_EQ(restart(), -1);
        EXPECT_TRUE(board.logged(line));
        EXPECT_FALSE(Device::exists("zelPartion"));
        EXPECT_EQ(ask(7, 1540), Bytes());
    }
}

TEST_F(Partitions, TheFlashDriversTableWinsAndItsCountIsLimited)
{
    constexpr u32 kUnused = 0x77777777;
    const Bytes last = name("data") + words({10, 11, 0xFF000020, 21, kUnused, 1, kUnused, kUnused, 30, 31});
    board.provide("flash_table");
    poke(board.address("flash_table:sys_mtd_part"), le32(1000) + Bytes(31 * 56) + last);
    load();
    const Device device("zelPartion");

    EXPECT_EQ(ask(device, kGetTable, 1540),
              le32(32) + Bytes(31 * 48) + name("data") + words({10, 0x20, 1, 0x100001E}) + Bytes(16));
    EXPECT_EQ(details(device), Bytes(31 * 56) + name("data") + words({10, 11, 0x20, 22, 0, 1, 0x100001E, 31, 0, 0}));
    EXPECT_NE(board.withdraw("flash_table"), 0);
}

TEST_F(Partitions, TwoRecordsAreHandedOutAndBadRequestsRefused)
{
    loadBare();
    const Device device("zelPartion");
    EXPECT_EQ(ask(device, kGetTable + 1, 16) + ask(device, kGetTable + 3, 32), Bytes());
    plant({{63, noise(16, 1)}, {77, noise(32, 2)}});
    EXPECT_EQ(ask(device, kGetTable + 1, 16) + ask(device, kGetTable + 3, 32), noise(16, 1) + noise(32, 2));

    for (u32 number = 0; number < 8; ++number)
        EXPECT_EQ(device.ioctl(kGetTable + number, kWildPointer), -1) << number;
    EXPECT_EQ(board.logCount(" is invalid"), 4u);
    EXPECT_EQ(exchange(device, kGetDetails, words({2, 0x10})).result, -1);
}

}  // namespace
