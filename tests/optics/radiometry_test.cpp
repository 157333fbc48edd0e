// The radiometry class and its two thermal arrays.
#include <zel/radiometry.h>

#include "tests/chips/thermal_arrays.h"
#include "tests/sweep/not_started.h"

namespace rig {
namespace {

// Configures lists of thermal-array entries, lets the class search them for a chip that answers,
// and compares reads, writes and frames with the chip models. A request carries a buffer pointer,
// a length and an address. A successful read fills 2048 bytes: the data, then zeros, then the
// number of valid bytes in the last word. The Mlx chip works in 16-bit words that go over the bus
// high byte first, the Htpa in single bytes.
constexpr u32 kBus = 7;
constexpr u32 kGetCfg = 0xC0044900, kRead = 0xC0044901, kFrame = 0xC0044902, kWrite = 0xC0044903, kEeprom = 0xC0044904;
constexpr const char *kDevice = "zelRadioMetryModule";

constexpr ZEL_RadioCfg kMlx{1, 1, {kBus, 5, 0x33}, {0xabcd}};
constexpr ZEL_RadioCfg kHtpa{3, 1, {kBus, 1, 0x1a}};
constexpr ZEL_RadioCfg kEnd{0xffff};

class Radiometry : public BoardTest {
protected:
    void load(std::initializer_list<ZEL_RadioCfg> entries)
    {
        board.configure(zel::ModuleId::Radiometry, entries);
        board.load();
    }

    static int send(u32 command, const void *buffer, u32 length, u32 address = 0)
    {
        return Device(kDevice).send(command, words({reinterpret_cast<uintptr_t>(buffer), length, address}));
    }

    // Nothing for a read that fails.
    static Bytes read(u32 command, u32 length, u32 address = 0)
    {
        Bytes buffer(2048, 0xee);
        return send(command, buffer.data(), length, address) == 0 ? buffer : Bytes();
    }

    static Bytes block(const Bytes &data) { return Bytes(2048).put(0, data).put(2044, le32(data.size())); }
    static Bytes chosenEntry() { return Device(kDevice).query(kGetCfg, Bytes(264)); }
};

// The silent first address gets five transfers before the search moves on. For the second entry an
// answer from the EEPROM at 0x50 is enough; there is no sensor at 0x1a.
TEST_F(Radiometry, OpensTheFirstEntryThatAnswers)
{
    board.attach<HtpaEeprom>(kBus, 0x50);
    load({kMlx, kHtpa, kEnd});
    EXPECT_EQ(board.i2c(kBus, 0x33).count(), 5u);
    EXPECT_EQ(chosenEntry(), bytesOf(kHtpa));
    for (const u32 command : {kGetCfg, kRead, kFrame, kWrite, kEeprom, kEeprom + 1})
        EXPECT_EQ(Device(kDevice).ioctl(command, kWildPointer), -1);
}

TEST_F(Radiometry, HasNoDeviceWhenNoEntryAnswers)
{
    load({kHtpa, kMlx, kEnd});
    EXPECT_TRUE(board.logged("radioMetry Module open fail !"));
    EXPECT_FALSE(Device::exists(kDevice));
}

// The end mark, types 2 and 5, and an interface of 2 each stop the search. The device then exists
// and reports the first entry, but has no chip behind it. The valid third entry is never tried, so
// its EEPROM sees no transfer.
TEST_F(Radiometry, ServesOnlyTheFirstEntryWhenTheSearchStopsWithoutAChip)
{
    auto &eeprom = board.attach<HtpaEeprom>(kBus, 0x50);
    const std::pair<ZEL_RadioCfg, ZEL_RadioCfg> cases[] = {
        {kEnd, kHtpa}, {kMlx, {2, 1}}, {kMlx, {5, 1}}, {kMlx, {1, 2}}, {kMlx, {3, 2}},
    };
    for (const auto &[first, second] : cases) {
        load({first, second, kHtpa});
        EXPECT_EQ(chosenEntry(), bytesOf(first));
        for (const u32 command : {kRead, kFrame, kWrite, kEeprom})
            EXPECT_EQ(read(command, 2), Bytes());
        board.unload();
    }
    EXPECT_EQ(eeprom.port().count(), 0u);
}

class RadiometryMlx : public Radiometry {
protected:
    // What the model holds at these addresses, in the host's order.
    static Bytes ram(u16 address, u32 count)
    {
        Bytes bytes;
        while (count-- > 0)
            bytes += le16(0x9000 + address++);
        return bytes;
    }

    // Six rows of 32 words, 48 auxiliary words, the control word 0x1d81 and the sub-page make 242
    // words, or 484 bytes. Sub-page 1 takes each row from 0x20 words higher up.
    static Bytes frame90641(u16 subPage)
    {
        Bytes bytes;
        for (const u16 row : {0x0400, 0x0440, 0x0480, 0x04c0, 0x0500, 0x0540})
            bytes += ram(row + 0x20 * subPage, 32);
        return block(bytes + ram(0x0580, 48) + hex("81 1d") + le16(subPage));
    }

    Mlx9064x &chip = board.attach<Mlx9064x>(kBus, 0x33);
};

// A length of 1668 asks for 832 words of data and two more; 484 and 0 give the 90641 frame. The
// long frame is read first, so anything left of it would show behind the shorter ones.
TEST_F(RadiometryMlx, DeliversEitherFrameWordForWordWithNothingOfTheOneBefore)
{
    chip.words[0x240a] = 0x0041;
    load({kMlx});
    EXPECT_TRUE(board.logged("MLX90641_id:0x41"));
    EXPECT_EQ(chip.port().writes(), frames("80 0d 1e 01 | 80 0d 1d 81"));

    chip.words[0x8000] = 0x0004;
    // The chip has no data for another 95 ms, so the read has to wait for it.
    after(95ms, [this] { chip.measure(); });
    chip.port().clear();
    EXPECT_EQ(read(kFrame, 1668), block(ram(0x0400, 832) + hex("81 1d 05 00")));
    EXPECT_EQ(chip.port().writes(), frames("80 00 00 30"));

    chip.measure();
    EXPECT_EQ(read(kFrame, 484), frame90641(0));
    chip.measure();
    EXPECT_EQ(read(kFrame, 0), frame90641(1));
}

// Four passes are allowed: three torn ones are made good by the fourth, while four torn ones fail
// the request.
TEST_F(RadiometryMlx, ReadsATornFrameAgainButNotAFifthTime)
{
    load({kMlx});
    chip.measure();
    chip.tornPasses = 3;
    EXPECT_EQ(read(kFrame, 484), frame90641(0));

    chip.measure();
    chip.tornPasses = 4;
    EXPECT_EQ(read(kFrame, 484), Bytes());
    EXPECT_TRUE(board.logged("try 4 time fail"));
}

TEST_F(RadiometryMlx, StaysUsableAfterAChipThatIsNeverReadyAndAfterEachFailedTransfer)
{
    load({kMlx});
    const Time start = now();
    EXPECT_EQ(read(kFrame, 1668), Bytes());
    EXPECT_TRUE(near(now() - start, 3s));

    // Status, acknowledgement, six rows, the auxiliary words, status, control.
    for (size_t nth = 1; nth <= 11; ++nth) {
        chip.measure();
        chip.port().failNth(nth);
        EXPECT_EQ(read(kFrame, 484), Bytes()) << nth;
    }
    // The timed-out read above asked for the long frame and is not among these.
    EXPECT_EQ(board.logCount("MLX90641_GetFrameData fail"), 11u);
    chip.measure();
    EXPECT_EQ(read(kFrame, 484), frame90641(0));
}

TEST_F(RadiometryMlx, ReadsAndWritesWholeWords)
{
    load({kMlx});
    // Odd lengths round down, here to 1664 bytes or 832 words, and below a length of 3 to 2. Less
    // than one word or more than 832 is refused, and so is a write of two words.
    EXPECT_EQ(read(kRead, 1665, 0x0400), block(ram(0x0400, 832)));

    chip.port().clear();
    const Bytes value = hex("34 12");
    EXPECT_EQ(send(kWrite, value.data(), 2, 0x800f), 0);
    EXPECT_EQ(read(kRead, 3, 0x800f), block(value));
    for (const u32 length : {1U, 1666U, 0xffffffff})
        EXPECT_EQ(read(kRead, length), Bytes()) << length;
    EXPECT_EQ(send(kWrite, value.data(), 4), -1);
    EXPECT_EQ(send(kWrite, kWildPointer, 2), -1);
    EXPECT_EQ(send(kFrame, nullptr, 484), -1);
    EXPECT_EQ(read(kEeprom, 2), Bytes());
    // Just the valid write and read show up, so the refused requests never reached the bus. The
    // bytes 34 12 in memory are 12 34 on the wire.
    EXPECT_EQ(chip.port().trace(), "w 80 0f 12 34 | w 80 0f r 12 34");
    EXPECT_EQ(send(kRead, kWildPointer, 2), -1);
}

class RadiometryHtpa : public Radiometry {
protected:
    HtpaSensor &sensor = board.attach<HtpaSensor>(kBus, 0x1a);
    HtpaEeprom &eeprom = board.attach<HtpaEeprom>(kBus, 0x50);
};

TEST_F(RadiometryHtpa, DeliversBlocksAndEepromByteForByteWithNothingOfTheRequestBefore)
{
    eeprom.regs[0x74] = 0x2a;
    load({kHtpa});
    EXPECT_EQ(eeprom.port().trace(), "w 00 74 r 2a");
    EXPECT_TRUE(board.logged("HTPA  ID:42"));

    // 3000 bytes are cut to 2044, the room before the length word. The sensor takes a one-byte
    // address, so 0x10a goes out as 0a, while the EEPROM is given all of 0x0102.
    EXPECT_EQ(read(kRead, 3000, 0x10a), block(sensor.block.slice(0, 2044)));
    EXPECT_EQ(sensor.port().transfers().at(0).written, hex("0a"));
    EXPECT_EQ(read(kEeprom, 64, 0x0102), block(eeprom.regs.slice(0x102, 64)));

    EXPECT_EQ(send(kWrite, hex("01 02 03 04 05").data(), 5, 0x10), 0);
    EXPECT_EQ(sensor.port().writes(), frames("10 01"));
    EXPECT_EQ(read(kRead, 1, 0x0b), block(sensor.block.slice(0, 1)));
}

TEST_F(RadiometryHtpa, RefusesEmptyRequestsAndReportsBusErrors)
{
    load({kHtpa});
    eeprom.port().clear();
    EXPECT_EQ(read(kFrame, 484), Bytes());
    EXPECT_EQ(send(kWrite, kWildPointer, 1), -1);
    sensor.port().failAll();
    eeprom.port().failAll();
    for (const u32 command : {kRead, kWrite, kEeprom}) {
        EXPECT_EQ(read(command, 0), Bytes());
        EXPECT_EQ(send(command, nullptr, 1), -1);
        EXPECT_EQ(read(command, 1), Bytes());
    }
    // An empty read and a null pointer are turned away for each of three commands, which makes 6
    // messages. The one-byte requests do get to the failing bus, which makes the 3 transfers
    // counted below.
    EXPECT_EQ(board.logCount("rawData is NULL ? "), 6u);
    EXPECT_EQ(sensor.port().count() + eeprom.port().count(), 3u);
}

using sweep::NotStarted;
using sweep::Unstarted;

// Without its chip, or without a start, the class fails every request of the devices that stay.
const NotStarted kUnstarted[] = {
    NotStarted{"ThermalArrayWithoutADriver",
               [](Board &board) {
                   // Type 2 finds no driver, but the entry can still be read, which is why that
                   // command is listed on its own.
                   board.configure(zel::ModuleId::Radiometry,
                                   ZEL_RadioCfg{2, ZEL_RADIO_INTF_I2C, {7, VEM_I2C_MODE_DEFAULT, 0x33}});
               },
               {"zelRadioMetryModule"},
               {ZEL_RADIO_GET_CFG}},
};

INSTANTIATE_TEST_SUITE_P(Optics, Unstarted, testing::ValuesIn(kUnstarted), Unstarted::name);

}  // namespace
}  // namespace rig
