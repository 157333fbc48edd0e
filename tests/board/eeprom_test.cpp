// The EEPROM devices, on both chips.
#include <gmock/gmock.h>
#include <zel/eeprom.h>

#include <random>
#include <thread>

#include "tests/chips/eeproms.h"
#include "tests/sweep/not_started.h"

namespace rig {
namespace {

// Checks the EEPROM devices by sending raw ioctl requests and comparing the answers with emulated
// chips, a CAT24 on I2C and a GT25 on SPI. The helpers wrap one request each, and agreeWithAnArray
// plays random writes and reads against a plain array as the model. The fixture attaches both
// chips before a test runs, and load then starts the module on a list of entries. A device is
// named by its place in that list, so kGt alone is zelEEPROM.
constexpr u32 kWrite = 0xC0185100, kRead = 0xC0185101, kInfo = 0xC01C5102;
constexpr ZEL_EepromCfg kCat{.eepromId = 0, .i2c = {5, 1, 0x54}, .pageSize = 64, .pageCount = 512};
constexpr ZEL_EepromCfg kGt{.eepromId = 1, .pageSize = 32, .pageCount = 256, .spi = {2, 1, 8, 1000000, 0}};
using Info = std::array<u32, 7>;

ZEL_EepromCfg withPages(ZEL_EepromCfg cfg, u32 size, u32 count)
{
    cfg.pageSize = size;
    cfg.pageCount = count;
    return cfg;
}

int request(const Device &eeprom, u32 command, u32 offset, const void *buffer, u32 length)
{
    return eeprom.send(command, words({offset, reinterpret_cast<uintptr_t>(buffer), length, 0, 0, 0}));
}

int write(const Device &eeprom, u32 offset, const Bytes &data)
{
    return request(eeprom, kWrite, offset, data.data(), data.size());
}

// Empty when it fails.
Bytes read(const Device &eeprom, u32 offset, u32 length)
{
    Bytes data(length);
    return request(eeprom, kRead, offset, data.data(), length) == 0 ? data : Bytes();
}

// The array is the EEPROM's contents from `base` on, before and after.
void agreeWithAnArray(const Device &eeprom, u32 base, Bytes &array, u32 rounds = 30)
{
    // Seeded by the array's size, so a failing round comes back in the next run.
    std::mt19937 random(array.size());
    for (u32 round = 0; round < rounds; ++round) {
        const Bytes data = noise(1 + random() % 150, round + 2);
        // The first round ends on the array's last byte, the edge a random offset would rarely
        // meet. Later rounds take a remainder by size less data, so the array must be longer than
        // the 150 bytes a write can have.
        const u32 offset = round == 0 ? array.size() - data.size() : random() % (array.size() - data.size());
        ASSERT_EQ(write(eeprom, base + offset, data), 0);
        array.put(offset, data);

        // Starts up to 69 bytes before the write, so that damage to its neighbours shows too; the
        // min keeps the subtraction from wrapping below 0.
        const u32 from = offset - std::min<u32>(offset, random() % 70);
        const u32 length = std::min<u32>(1 + random() % 250, array.size() - from);
        ASSERT_EQ(read(eeprom, base + from, length), array.slice(from, length)) << "round " << round;
    }
}

class Eeprom : public BoardTest {
protected:
    void load(const std::vector<ZEL_EepromCfg> &entries = {kCat, kGt})
    {
        board.configure(zel::ModuleId::Eeprom, entries);
        board.load();
    }

    Cat24c256 &cat = board.attach<Cat24c256>(5, 0x54);
    Gt25c64 &gt = board.attach<Gt25c64>(2, 1);
};

TEST_F(Eeprom, BothChipsAgreeWithAnArray)
{
    load();
    EXPECT_EQ(gt.port().trace(), "04");
    EXPECT_EQ(Device("zelEEPROM").query<Info>(kInfo), (Info{0, 64, 512, 32768}));
    EXPECT_EQ(Device("zelEEPROM1").query<Info>(kInfo), (Info{1, 32, 256, 1024}));

    for (const auto &[name, cells] : {std::pair{"zelEEPROM", &cat.cells}, {"zelEEPROM1", &gt.cells}}) {
        // One noise fills both the chip and the model, so they agree before the first write.
        Bytes array = *cells = noise(cells->size());
        agreeWithAnArray(Device(name), 0, array);
        EXPECT_TRUE(*cells == array) << name;
    }
}

TEST_F(Eeprom, TheEmulatorsOwnChipAgreesWithAnArray)
{
    ZEL_EepromCfg cfg = kCat;
    cfg.i2c.busId = 8;
    load({cfg});
    const Device eeprom("zelEEPROM");
    // The last 400 bytes of the chip, so the first round of the comparison also writes the chip's
    // final byte.
    constexpr u32 kBase = 32768 - 400;
    Bytes array = noise(400);
    ASSERT_EQ(write(eeprom, kBase, array), 0);
    agreeWithAnArray(eeprom, kBase, array, 6);  // its bus is driven bit by bit
    EXPECT_EQ(read(eeprom, kBase, 400), array);
}

TEST_F(Eeprom, PagesLieAsFarApartAsTheChipsOwn)
{
    // With pages of 2 bytes, offset 9 is byte 1 of page 4. The CAT24's own pages are 64 bytes,
    // which gives 4 * 64 + 1 = 0x0101, and the next byte opens page 5 at 0x0140. On the GT25 page
    // 4 lies at 4 * 32 = 0x0080, and the whole configured page is written, with ff for the byte
    // that was not given.
    load({withPages(kCat, 2, 2000), withPages(kGt, 2, 256)});
    const Device first("zelEEPROM");
    gt.port().clear();
    EXPECT_EQ(write(first, 9, hex("a1 a2")), 0);
    EXPECT_EQ(write(Device("zelEEPROM1"), 9, hex("b1")), 0);
    EXPECT_EQ(write(first, 2047, hex("01 02")), -1) << "page 1024 would wrap onto page 0";
    // The refused write at 2047 has left no transfer, not even for its first byte, which would
    // still fit on page 1023.
    EXPECT_EQ(cat.port().trace(), "w 01 01 a1 | w 01 40 a2");
    EXPECT_EQ(gt.port().trace(), "03 00 80 00 00 | 06 | 02 00 80 ff b1 | 04 | 03 00 80 00 00");
}

TEST_F(Eeprom, RefusesBadRangesAndBuffers)
{
    load();
    const std::tuple<const char *, u32, Port *> chips[] = {{"zelEEPROM", 32768, &cat.port()},
                                                           {"zelEEPROM1", 8192, &gt.port()}};
    for (const auto &[name, size, port] : chips) {
        SCOPED_TRACE(name);
        const Device eeprom(name);
        Bytes buffer(64, 0xEE);
        port->clear();
        for (const u32 command : {kRead, kWrite}) {
            // In order: an empty range that begins at the end, one that runs a byte over, one
            // longer than the chip, and 8 + 0xfffffffc, which wraps to 4 in 32 bits and would pass
            // a check of the plain sum.
            for (const auto &[offset, length] : {std::pair{size, 0u}, {size - 1, 2}, {0, size + 1}, {8, ~0u - 3}})
                EXPECT_EQ(request(eeprom, command, offset, buffer.data(), length), -1) << offset << " " << length;
            // An empty range inside the chip succeeds, and its null buffer does not matter.
            EXPECT_EQ(request(eeprom, command, size - 1, nullptr, 0), 0);
            EXPECT_EQ(eeprom.ioctl(command, kWildPointer), -1);
        }
        EXPECT_EQ(request(eeprom, kWrite, 0, kWildPointer, 64), -1);
        EXPECT_EQ(eeprom.ioctl(kInfo, kWildPointer), -1);
        EXPECT_EQ(eeprom.ioctl(0x1234), 0);
        // Everything up to here was settled before the bus, including the write whose source
        // cannot be read.
        EXPECT_EQ(port->count(), 0u);
        EXPECT_EQ(buffer, Bytes(64, 0xEE)) << "a refused read copies nothing";

        board.clearLog();
        EXPECT_EQ(request(eeprom, kRead, 0, kWildPointer, 1), -1);
        EXPECT_TRUE(board.logged("Fail to copy data to user!"));
        port->failNext();
        EXPECT_EQ(request(eeprom, kRead, 0, buffer.data(), 16), -1);
        EXPECT_EQ(buffer, Bytes(64, 0xEE)) << "nothing of a failed read";
    }
}

TEST_F(Eeprom, AFailedTransferEndsAWrite)
{
    load();
    // The write of 100 bytes at 60 splits into 4, 64 and 32 bytes. The second transfer fails, so
    // bytes 60 to 63 hold the data and the third page stays erased.
    cat.port().failNth(2);
    EXPECT_EQ(write(Device("zelEEPROM"), 60, Bytes(100, 7)), -1);
    EXPECT_TRUE(board.logged("Fail to VEM_i2cTransfer at page 1, len 64"));
    EXPECT_EQ(cat.cells.slice(59, 102), Bytes(102, 0xff).put(1, Bytes(4, 7)));

    // The read before, the write, and the read after.
    for (const size_t nth : {1, 3, 5}) {
        gt.port().failNth(nth);
        // The two bytes lie on either side of a page border. Whichever transfer of the first page
        // fails, the second page must stay as it was and the chip must not be left open for
        // writing.
        EXPECT_EQ(write(Device("zelEEPROM1"), 31, hex("01 02")), -1) << nth;
        EXPECT_FALSE(gt.writeEnabled);
        EXPECT_EQ(gt.cells[32], 0xff);
    }
}

TEST_F(Eeprom, TheGt25TriesAPageTenTimes)
{
    load({kGt});
    const Device eeprom("zelEEPROM");
    // Nine lost writes leave the tenth attempt to succeed; with ten lost the request fails and the
    // old byte stays.
    gt.writesToLose = 9;
    EXPECT_EQ(write(eeprom, 5, hex("01")), 0);
    gt.writesToLose = 10;
    EXPECT_EQ(write(eeprom, 5, hex("02")), -1);
    EXPECT_TRUE(board.logged("EEPROM write error"));
    EXPECT_EQ(gt.cells[5], 0x01);
}

TEST_F(Eeprom, TwoWritersDoNotMeetABusyChip)
{
    load({kCat});
    const Device eeprom("zelEEPROM");
    // Each writer fills ten pages of its own, so a failed request or a wrong byte can only come
    // from the two getting in each other's way.
    std::thread other([&] { EXPECT_EQ(write(eeprom, 0, noise(640, 1)), 0); });
    EXPECT_EQ(write(eeprom, 640, noise(640, 2)), 0);
    other.join();
    EXPECT_EQ(cat.cells.slice(0, 1280), noise(640, 1) + noise(640, 2));
}

TEST_F(Eeprom, ABadEntryEndsTheListAndLeavesThoseBeforeIt)
{
    ZEL_EepromCfg noBus = kCat;
    noBus.i2c.busId = 12;
    // Each entry is loaded between two good ones. The first is good by itself, but repeats the
    // chip that the entry before it has taken. 64 * 0x4000001 is 2^32 + 64, which 32 bits would
    // cut down to a believable 64.
    const std::pair<ZEL_EepromCfg, const char *> cases[] = {
        {kGt, "Fail to init eeprom module!"},
        {{.eepromId = 2}, "No suitable eeprom device, eepromId=2"},
        {withPages(kCat, 0, 4), "Fail to config CAT24 Device, pageSize=0, pageNR=4"},
        {withPages(kCat, ~0u, 1), "Fail to config CAT24 Device, pageSize=-1, pageNR=1"},
        {withPages(kCat, 64, 0x4000001), "Fail to config CAT24 Device, pageSize=64, pageNR=67108865"},
        {noBus, "Fail to init i2cDevice: busId=12, address=84, opMode=1"},
    };
    for (const auto &[bad, text] : cases) {
        load({kGt, bad, kCat});
        EXPECT_TRUE(board.logged(text));
        EXPECT_FALSE(Device::exists("zelEEPROM1") || Device::exists("zelEEPROM2")) << text;
        EXPECT_EQ(read(Device("zelEEPROM"), 0, 1), hex("ff")) << text;
        EXPECT_TRUE(procExists("zelEEPROM"));
        board.unload();
    }

    // Eleven entries give ten devices: the first has no number, and the others run from 1 to 9.
    load(std::vector(11, kCat));
    EXPECT_TRUE(Device::exists("zelEEPROM9"));
    EXPECT_FALSE(Device::exists("zelEEPROM10"));
}

TEST_F(Eeprom, ProcCommandsWorkOnTheFirstTwoKiBOfTheGt25)
{
    load({kGt});
    gt.port().clear();
    for (const char *line : {"w", "x\n", "p\n"})
        EXPECT_GT(writeProc("zelEEPROM", line), 0);
    EXPECT_EQ(gt.port().trace(), "04");

    writeProc("zelEEPROM", "wA\n");
    EXPECT_EQ(gt.cells.slice(0, 2049), Bytes(2048, 0x41) + hex("ff"));
    // Marks the last byte of the range, so the dump must show 2047 bytes of 0x41 and then this
    // one, right before its line ends.
    gt.cells[2047] = 0x07;
    writeProc("zelEEPROM", "r\n");
    EXPECT_EQ(board.logCount("0x41 "), 2047u);
    EXPECT_TRUE(board.logged("0x7 \n"));
}

using sweep::NotStarted;
using sweep::Unstarted;

// Without its chip, or without a start, the class fails every request of the devices that stay.
const NotStarted kUnstarted[] = {
    NotStarted{"EepromWithoutItsChip",
               [](Board &board) {
                   board.configure(zel::ModuleId::Eeprom,
                                   ZEL_EepromCfg{.eepromId = 0, .i2c = {1, VEM_I2C_MODE_DEFAULT, 0x50}});
               },
               {}},
};

INSTANTIATE_TEST_SUITE_P(Board, Unstarted, testing::ValuesIn(kUnstarted), Unstarted::name);

}  // namespace
}  // namespace rig
