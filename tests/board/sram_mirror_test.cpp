// The SRAM-file store: the mirror in reserved memory.
#include "tests/board/sram_fixture.h"
#include "tests/core/memlimit_file.h"

namespace sram {
namespace {

using SramMirror = Store;

const Area kMirrored{.mode = ZEL_SRAM_MODE_MIRROR, .interval = 300000};

TEST_F(SramMirror, ASoundMirrorWinsOverTheFilesAndAnyOtherIsLoadedFromThem)
{
    putFiles(sealed(ascii("in flash")), sealed(ascii("in flash")));
    board.writeReserved(kMirrorPosition, sealed(ascii("in RAM..")));
    EXPECT_EQ(read(create(kMirrored)), ascii("in RAM.."));
    EXPECT_TRUE(bothHold(sealed(ascii("in flash"))));

    board.reload();
    board.writeReserved(kMirrorPosition - 1, hex("a5") + damaged(sealed(ascii("in RAM..")), 11) + hex("5a"));
    EXPECT_EQ(read(create(kMirrored)), ascii("in flash"));
    EXPECT_EQ(board.readReserved(kMirrorPosition - 1, 14), hex("a5") + sealed(ascii("in flash")) + hex("5a"));
    EXPECT_EQ(board.logCount("DDRdata crc incorrect, Load from sramFile"), 1u);
}

TEST_F(SramMirror, OnlyOffsetTwoWaitsForTheFlushInterval)
{
    const u32 handle = create(kMirrored);
    EXPECT_EQ(write(handle, 2, hex("01")), 0);
    EXPECT_TRUE(bothHold(sealed(hex("00 00 01 00 00 00 00 00")))) << "the first write is always flushed";

    EXPECT_EQ(write(handle, 2, hex("02")), 0);
    EXPECT_EQ(mirror(), sealed(hex("00 00 02 00 00 00 00 00")));
    EXPECT_EQ(read(handle, 2, 1), hex("02"));
    EXPECT_TRUE(bothHold(sealed(hex("00 00 01 00 00 00 00 00"))));

    sleep(10min);
    EXPECT_EQ(write(handle, 3, hex("33")), 0);
    EXPECT_TRUE(bothHold(sealed(hex("00 00 02 33 00 00 00 00"))));

    sleep(49min + 50s);
    EXPECT_EQ(write(handle, 2, hex("03")), 0);
    EXPECT_TRUE(bothHold(sealed(hex("00 00 02 33 00 00 00 00"))));
    sleep(10s);
    EXPECT_EQ(write(handle, 2, hex("04")), 0);
    EXPECT_TRUE(bothHold(sealed(hex("00 00 04 33 00 00 00 00"))));

    EXPECT_EQ(write(handle, 2, hex("05")), 0);
    board.reload();
    EXPECT_EQ(read(create(kMirrored), 2, 1), hex("05")) << "a warm reboot keeps what was not flushed";
}

TEST_F(SramMirror, IsSharedByAreasOfOneLayoutAndRefusesOthers)
{
    const u32 first = create(kMirrored);
    const u32 second = create({.mode = ZEL_SRAM_MODE_MIRROR, .path = "/mnt/mtd/twin"});
    EXPECT_EQ(write(first, 0, ascii("1111")), 0);
    EXPECT_EQ(write(second, 4, ascii("2222")), 0);
    EXPECT_EQ(read(first), ascii("11112222"));
    EXPECT_TRUE(bothHold(sealed(ascii("11112222")), "/mnt/mtd/twin"));

    EXPECT_EQ(remove(second), 0);
    EXPECT_EQ(create({.mode = ZEL_SRAM_MODE_MIRROR, .data = 9}), 0u);
    EXPECT_EQ(create({.mode = ZEL_SRAM_MODE_MIRROR, .header = 1, .data = 7}), 0u);
    EXPECT_EQ(mirror(), sealed(ascii("11112222")));
    EXPECT_TRUE(bothHold(sealed(ascii("1111") + Bytes(4))));

    EXPECT_EQ(remove(first), 0);
    EXPECT_NE(create({.mode = ZEL_SRAM_MODE_MIRROR, .data = 9}), 0u);
    EXPECT_EQ(board.logCount("phyaddr = [0x9e000000], memLen = [0x100000]"), 1u);
}

TEST_F(SramMirror, TheProcFileNamesTheRegionBeforeTheDeviceTreeDoes)
{
    {
        const MemlimitFile file("phyaddr: 0x9e001000\nlength:\t20c\n");
        EXPECT_EQ(create({.mode = ZEL_SRAM_MODE_MIRROR, .data = 9}), 0u) << "one byte too many";
        EXPECT_EQ(write(create(kMirrored), 0, ascii("12345678")), 0);
    }
    EXPECT_TRUE(board.logged("phyaddr = 9e001000, memLen = 20c"));
    EXPECT_EQ(board.readReserved(0x1000 + kMirrorPosition, 12), sealed(ascii("12345678")));
}

TEST_F(SramMirror, WithoutAUsableRegionOnlyMirroredAreasFail)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a:0 l:1000", "The reserve memory isn't exist"},
        {"a:9e000000 l:0", "The reserve memory isn't exist"},
        {"a:9f000000 l:1000", "JOQ_memPhyToVirt failed "},
    };
    for (const auto &[text, complaint] : cases) {
        board.clearLog();
        {
            const MemlimitFile file(text);
            EXPECT_EQ(create(kMirrored), 0u) << text;
            EXPECT_NE(create({}), 0u);
        }
        EXPECT_TRUE(board.logged(complaint));
        EXPECT_TRUE(board.logged("SRAM_DDRInit failed!"));
    }

    {
        const MemlimitFile file("a:9e001000 l:none");
        EXPECT_NE(create(kMirrored), 0u);
    }
    EXPECT_TRUE(board.logged("get: phyaddr failed!"));
    EXPECT_TRUE(board.logged("phyaddr = [0x9e000000]"));
}

TEST_F(SramMirror, SomeBoardsReachARegionOutsideTheLinearMapping)
{
    const struct {
        u32 chip;
        u32 line;
        bool remaps;
    } boards[] = {{9, Hwid::Omu, true}, {27, Hwid::Omu, true}, {34, Hwid::Omu, true},
                  {5, Hwid::Qe, true},  {5, Hwid::Omu, false}, {9, Hwid::Qe, false}};

    for (const auto &[chip, line, remaps] : boards) {
        SCOPED_TRACE(testing::Message() << "chip " << chip << ", line " << line);
        board.hwid[Hwid::Chip] = chip;
        board.hwid[Hwid::Line] = line;
        board.reload();

        const MemlimitFile file("a:9f000000 l:1000");
        const u32 handle = create({.mode = ZEL_SRAM_MODE_MIRROR, .header = 1});
        ASSERT_EQ(handle != 0, remaps);
        if (remaps) {
            EXPECT_EQ(write(handle, 0, noise(8, chip)), 0);
            EXPECT_EQ(read(handle), noise(8, chip));
        }
    }
}

}  // namespace
}  // namespace sram
