// The SRAM-file store: the calls that only the driver's own modules make.
#include "tests/board/sram_fixture.h"

namespace sram {
namespace {

// Calls the store's kernel functions directly to check repair, copying and flags. Each test plants
// files, opens owners through open(), and compares files or mirror afterwards. Owners are pointers
// inside the driver, so they travel as 32-bit words, and the fixture deletes them at the end.
const std::string kOther = "/mnt/mtd/other";

class SramCheck : public Store {
protected:
    using Owner = u32;  // an SramFile is one pointer

    // This body runs before Store is taken down, so the owners go while their board still exists.
    ~SramCheck() override
    {
        for (const Owner owner : owners)
            board.callInternal("ZEL_sramDelete", owner);
    }

    // One flag byte and seven of data.
    Owner open(u32 mode, const std::string &path = kChief)
    {
        // The path must lie in kernel memory and end in a zero, because this call takes it as a
        // kernel pointer.
        const Bytes settings = words({kernelCopy(ascii(path) + hex("00")), 300000, mode, 1, 7});
        Owner owner = 0;
        EXPECT_EQ(board.callInternal("ZEL_sramCreate", in(settings), out(owner)), 0);
        return owners.emplace_back(owner);
    }

    std::vector<Owner> owners;
};

TEST_F(SramCheck, RepairsAPairFromWhicheverFileIsSound)
{
    const Bytes a = sealed(ascii("aaaaaaaa"));
    const Bytes b = sealed(ascii("bbbbbbbb"));
    const Bytes shorter = sealed(ascii("short"));
    const Bytes extended = sealed(ascii("short") + Bytes(3));
    const Bytes longer = sealed(ascii("far too long"));
    const Bytes bad = damaged(a, 6);
    // Two sound files that differ are both kept, and a damaged or missing one is replaced by its
    // partner. A sound image of five bytes is extended with zeros to eight, but one of twelve
    // counts as unusable. With neither sound, the files stay as they are and the result is 1.
    const struct {
        Bytes chief, backup;
        Bytes chiefAfter, backupAfter;
        u32 bothDamaged;
    } cases[] = {
        {a, b, a, b, 0},
        {a, bad, a, a, 0},
        {{}, b, b, b, 0},
        {longer, b, b, b, 0},
        {shorter, shorter, extended, extended, 0},
        {shorter, bad, extended, extended, 0},
        {hex("01 02"), shorter, extended, extended, 0},
        {bad, {}, bad, {}, 1},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.chief << " and " << c.backup);
        putFiles(c.chief, c.backup);
        const Owner owner = open(ZEL_SRAM_MODE_UNSYNCHRONISED);
        // Neither result is 9, so the call must have set it.
        u32 health = 9;
        EXPECT_EQ(board.callInternal("ZEL_sramCheckFile", in(owner), out(health)), 0);
        EXPECT_EQ(health, c.bothDamaged);
        EXPECT_EQ(readFile(kChief), c.chiefAfter);
        EXPECT_EQ(readFile(kBackup), c.backupAfter);
    }
}

TEST_F(SramCheck, CopiesTheChiefImageIntoBothFilesOfAnotherPair)
{
    // Chief and backup differ, so the copy shows which of the two it was taken from.
    putFiles(sealed(ascii("1chief..")), sealed(ascii("1backup.")));
    putFiles(noise(40), std::nullopt, kOther);
    const Owner source = open(ZEL_SRAM_MODE_UNSYNCHRONISED);
    const Owner destination = open(ZEL_SRAM_MODE_UNSYNCHRONISED, kOther);

    EXPECT_EQ(board.callInternal("ZEL_sramCopyFile", in(destination), in(source)), 0);
    EXPECT_TRUE(bothHold(sealed(ascii("1chief..")), kOther));

    // The mirror that those two cleared must not pass for sound.
    EXPECT_EQ(read(create({.mode = ZEL_SRAM_MODE_MIRROR, .header = 1, .data = 7}), 0, 7), ascii("chief.."));

    const Owner empty = 0;
    EXPECT_EQ(board.callInternal("ZEL_sramCopyFile", in(destination), in(empty)), -1);
    EXPECT_TRUE(board.logged("pObj is NULL"));
}

TEST_F(SramCheck, AFlagGoesIntoFilesAndMirrorWithoutAFlush)
{
    // Files and mirror start with different data. The flag must change the first byte of each
    // without carrying "newer.." into the files. Flag 1 is refused because the header has just one
    // byte.
    putFiles(sealed(ascii("0flash..")), sealed(ascii("0flash..")));
    board.writeReserved(kMirrorPosition, sealed(ascii("0newer..")));
    const Owner owner = open(ZEL_SRAM_MODE_MIRROR);

    EXPECT_EQ(board.callInternal("ZEL_sramWriteFlag", in(owner), 0, '1'), 0);
    EXPECT_EQ(board.callInternal("ZEL_sramWriteFlag", in(owner), 1, '2'), -1);
    EXPECT_TRUE(bothHold(sealed(ascii("1flash.."))));
    EXPECT_EQ(mirror(), sealed(ascii("1newer..")));
}

}  // namespace
}  // namespace sram
