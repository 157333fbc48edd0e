// The compiled boards: each product of the board list starts its board without a peripherals.bin.
#include <zel/alarm.h>
#include <zel/com.h>
#include <zel/imu.h>
#include <zel/uart_bridge.h>

#include "tests/demo/compiled_boards.h"

using namespace rig;

namespace {

using Sizes = std::map<u32, u32>;  // record identifier: size in bytes

constexpr u32 kVersionPin = demo::chips::kCrovuVersionPin;
constexpr const char *kSwitchMarker = "/var/tmp/A1B1SupportSwitch";

// Takes the sizes by value, so the shared table stays as it is; an identifier already present gets
// the new size.
Sizes with(Sizes sizes, const Sizes &more)
{
    for (const auto &[id, size] : more)
        sizes[id] = size;
    return sizes;
}

// An identifier that is not in the table is passed over without complaint.
Sizes without(Sizes sizes, std::initializer_list<u32> ids)
{
    for (const u32 id : ids)
        sizes.erase(id);
    return sizes;
}

// One u32 of a record in the store, where a variant puts a record of its own in place of the table's.
struct Word {
    u32 id;
    size_t offset;
    u32 value;
};

using Chips = demo::I2cChips (*)(Board &board);

// The optional parts come last, so a plain row stops after its records. A null chips keeps the
// product's usual ones, and empty lists check nothing further.
struct Case {
    const char *name;  // of the test
    const char *product;
    Chips chips;  // in place of those of the product's board
    Sizes records;
    // Runs after the board is fitted and before the driver loads, so it can override pins and
    // identification.
    void (*variant)(Board &board) = nullptr;
    std::vector<Word> words = {};
    std::vector<const char *> logged = {};
    std::vector<const char *> notLogged = {};
};

// The tables are compared whole, so an extra record fails a test just as a lost one does.
// Identifiers 16 and 103 do not appear because storeSizes() passes over them.
const Sizes kNepto{{0, 8000}, {1, 140},  {2, 136},  {4, 176},  {7, 760},  {12, 692},  {15, 148}, {17, 184}, {18, 20},
                   {21, 36},  {22, 640}, {23, 172}, {59, 256}, {60, 200}, {107, 264}, {112, 28}, {113, 32}};

// These sizes add up to 10764, the number that a test below expects in the log, so a change here
// has to be made there too.
const Sizes kHivra{{0, 8000}, {1, 140},  {2, 136},  {4, 176}, {12, 692}, {15, 148}, {17, 184},
                   {18, 20},  {22, 640}, {23, 172}, {26, 64}, {27, 232}, {66, 160}};

const Sizes kJentu{{0, 8000}, {1, 140},  {2, 136},  {7, 304},  {11, 836}, {12, 692}, {17, 184}, {21, 36},
                   {23, 172}, {24, 368}, {32, 160}, {34, 804}, {39, 200}, {57, 224}, {69, 804}};

const Sizes kCrovu{{0, 8000}, {1, 140},  {2, 136},  {4, 176},  {7, 304},  {11, 836}, {12, 692}, {14, 1544},
                   {15, 148}, {17, 184}, {18, 20},  {21, 36},  {23, 172}, {24, 368}, {33, 432}, {34, 2948},
                   {48, 124}, {49, 384}, {50, 836}, {51, 256}, {57, 224}, {66, 160}, {80, 300}};

const Sizes kDufra{{0, 8000}, {1, 140},  {2, 136},  {4, 176},  {7, 304},  {11, 836}, {12, 692}, {14, 1544},
                   {15, 148}, {17, 184}, {18, 20},  {21, 36},  {22, 960}, {23, 172}, {24, 368}, {27, 232},
                   {34, 536}, {41, 508}, {48, 124}, {50, 836}, {57, 224}, {66, 160}};

const Sizes kGorpa{{0, 8000}, {1, 140},  {2, 136},  {4, 176},  {7, 456},  {11, 836}, {12, 692},
                   {15, 148}, {17, 184}, {18, 20},  {21, 36},  {22, 960}, {23, 172}, {27, 232},
                   {41, 508}, {48, 124}, {51, 256}, {57, 224}, {66, 160}, {89, 4},   {119, 312}};

const Sizes kLurma{{0, 8000}, {1, 140},  {2, 136},  {4, 176},  {7, 608},  {11, 836}, {12, 692},  {15, 148},
                   {17, 184}, {18, 20},  {21, 36},  {22, 960}, {23, 172}, {24, 368}, {34, 1340}, {41, 508},
                   {48, 124}, {51, 256}, {57, 224}, {66, 160}, {67, 36},  {72, 224}};

// The offsets come from the driver's own structures and follow a change of layout; the plain
// numbers below do not.
constexpr size_t kBridgeBus = offsetof(ZEL_I2C2UartParamsCfg, device.i2c.busId);
constexpr size_t kImuBus = offsetof(ZEL_ImuCfg, port.bus);
constexpr size_t kPortChange = offsetof(ZEL_ComPortCfg, ports[0].changeGpio);

constexpr size_t kPortRs485 = offsetof(ZEL_ComPortCfg, ports[0].rs485Gpio);
constexpr size_t kMotorChip = 368;  // the chip of a motor without a list of chips
constexpr u32 kDrv8837 = 7, kAn41908 = 2;
constexpr size_t kIrisPwm = 8;
constexpr u32 kGorpaPin = 110;

// Some words cover two 16-bit fields, the first in the low half: 0xffff0004 is 4 followed by
// 0xffff.
const std::vector<Word> kOldGorpa{{12, kPortRs485, 127}, {11, offsetof(ZEL_AlarmCfg, inputPins) + 4, 0xffffffff},
                                  {21, 4, 0x0202},       {57, offsetof(ZEL_MutiAlarmCfg, pins), 0xffff0004},
                                  {48, 8, 0xffff},       {41, kMotorChip, kDrv8837},
                                  {66, kIrisPwm, 0}};
// Lists the words by which the new board is told from the old one; 0x00060005 is 5 followed by 6.
// The motor and iris words are not checked for it.
const std::vector<Word> kNewGorpa{{12, kPortRs485, 128},
                                  {11, offsetof(ZEL_AlarmCfg, inputPins) + 4, 0x00060005},
                                  {21, 4, 0x0204},
                                  {57, offsetof(ZEL_MutiAlarmCfg, pins), 0x00070004},
                                  {48, 8, 216}};
// The same two places as at the end of kOldGorpa, with other values. One row using them has the
// board pin high and another does not, so these follow from the product and not from the pin.
const std::vector<Word> kQesta{{41, kMotorChip, kAn41908}, {66, kIrisPwm, 1}};

// The high level has to be there before the load, when the driver reads the pin.
void newGorpaBoard(Board &board) { board.pin(kGorpaPin).drive(true); }

// Version 1 has the bridge on bus 4 and the IMU on bus 7; version 0, below, has both on bus 5. A
// pin that cannot be claimed counts as version 1 here.
const std::vector<Word> kCrovuRecords{{33, kBridgeBus, 4}, {80, kImuBus, 7}, {12, kPortChange, 0xffff}};
const std::vector<Word> kCrovuVersion0Records{{33, kBridgeBus, 5}, {80, kImuBus, 5}};

// Rows that use this marker and still expect no A1B1 message show that the product does not look
// for the switch at all.
void withSwitchMarker(Board &) { writeFile(kSwitchMarker, ""); }

const char *const kSwitch = "[zel] A1B1 support 232/485 switch\n";
const char *const kNoSwitch = "[zel] A1B1 did not support 232/485 switch\n";
const std::vector<const char *> kUsbSequence{"[zel] USB GPIO Max is 5\n", "[zel] Init USB Sque Power sucessed.\n"};
const char *const kOldVersion = "get hardware version failed! use old version";

// The test name is separate from the product because a product may have several rows; googletest
// wants names that are unique and made of letters, digits and underscores.
const Case kCases[] = {
    // The terminal keeps its SD-card record only where the identification has a card; it has no Wi-Fi record.
    {"Nepto", "Nepto", nullptr, without(kNepto, {18}), {}, {}, {"[zel] ZEL_cfgInit_Nepto cfg init\n"}},
    {"NeptoWithCardAndWifi", "Nepto", nullptr, kNepto,
     [](Board &board) {
         // With the card present, record 18 is expected, which the row above takes out. Setting
         // Wi-Fi as well adds nothing to the expected records.
         board.hwid[Hwid::SdCard] = 1;
         board.hwid[Hwid::Wifi] = 1;
     }},

    {"Hivra", "Hivra", nullptr, kHivra},
    {"Nolvas", "Nolvas", nullptr, kHivra},

    {"Crovu", "Crovu", nullptr, kCrovu, {}, kCrovuRecords, {"[zel] Config is 1\n", kNoSwitch}},
    {"CrovuOfVersion0",
     "Crovu",
     demo::chips::crovuVersion0,
     kCrovu,
     {},
     kCrovuVersion0Records,
     {"[zel] Config is 0\n"}},
    {"CrovuWithoutVersionPin",
     "Crovu",
     nullptr,
     kCrovu,
     [](Board &board) { board.pin(kVersionPin).failClaim(); },
     kCrovuRecords,
     {"get Config Gpio 8 failed!", kOldVersion},
     {"Config is"}},
    {"CrovuM", "Crovu-M", nullptr, with(kCrovu, {{20, 20}}), withSwitchMarker, {{12, kPortChange, 31}}, {kSwitch}},
    {"Glenvo",
     "Glenvo",
     nullptr,
     without(kCrovu, {15}),
     withSwitchMarker,
     {{57, offsetof(ZEL_MutiAlarmCfg, pins), 0x00050004},
      {57, offsetof(ZEL_MutiAlarmCfg, pins) + 4, 0x00070006},
      {12, kPortChange, 0xffff}},
     {},
     {"A1B1"}},
    {"Bunzo", "Bunzo", nullptr, without(kCrovu, {15}), {}, {}, {}, {"A1B1"}},
    {"VarnuWithSwitch", "Varnu", nullptr, kCrovu, withSwitchMarker, {{12, kPortChange, 31}}, {kSwitch}},
    {"VarnuS3", "Varnu-S3", nullptr, kCrovu, {}, {}, {kNoSwitch}},
    {"Brelo", "Brelo", nullptr, kCrovu, {}, {}, {kNoSwitch}},
    {"SultaM", "Sulta-M", nullptr, with(kCrovu, {{20, 20}}), {}, {}, {kNoSwitch}},
    {"Harkip", "Harkip", nullptr, kCrovu, withSwitchMarker, {{12, kPortChange, 0xffff}}, {}, {"A1B1"}},
    {"Trolva", "Trolva", nullptr, kCrovu, {}, {}, {kNoSwitch}},
    {"Mezrat", "Mezrat", nullptr, kCrovu, {}, {}, {}, {"A1B1"}},
    {"Pravu", "Pravu", nullptr, kCrovu},
    {"Wispo", "Wispo", nullptr, kCrovu},

    {"Rimbo", "Rimbo", nullptr, kDufra},
    {"Tevro", "Tevro", nullptr, kDufra},

    // A pin that reads 0 is the old board.
    {"Gorpa", "Gorpa", nullptr, kGorpa, {}, kOldGorpa, {"[zel] Config is 0\n"}, {"new board"}},
    {"GorpaNewBoard", "Gorpa", nullptr, kGorpa, newGorpaBoard, kNewGorpa, {"[zel] new board!\n"}},
    {"GorpaWithoutVersionPin",
     "Gorpa",
     nullptr,
     kGorpa,
     [](Board &board) {
         // The level alone would mean the new board. As the claim fails it cannot be read, and the
         // records of the old board are expected.
         newGorpaBoard(board);
         board.pin(kGorpaPin).failClaim();
     },
     kOldGorpa,
     {"get Config Gpio 110 failed!", kOldVersion},
     {"new board"}},
    {"QestaLzf", "Qesta-LZF", nullptr, kGorpa, newGorpaBoard, kQesta},
    {"QestaIrlzf", "Qesta-IRLZF", nullptr, with(kGorpa, {{7, 608}}), {}, kQesta},
    {"WazdelIrlzf", "Wazdel-IRLZF", nullptr, with(kGorpa, {{7, 608}}), {}, kOldGorpa},
    {"QestaRirlzf", "Qesta-RIRLZF", nullptr, with(kGorpa, {{7, 608}}), {}, kOldGorpa},

    {"LurmaOfTypeFD", "Sample-OMU-FD", nullptr, kLurma, {}, {}, kUsbSequence},
    {"LurmaOfTypeFE", "Sample-OMU-FE", nullptr, kLurma, {}, {}, kUsbSequence},
    {"LurmaLf4", "Lurma-LF4", nullptr, without(kLurma, {41, 67})},
    {"LurmaLf4S", "Lurma-LF4-S", nullptr, without(kLurma, {4, 41, 67})},
    {"YundoLf4", "Yundo-LF4", nullptr, without(kLurma, {41, 67})},

    {"Jentu", "Jentu", nullptr, kJentu},
    {"Rendow", "Rendow", nullptr, kJentu},
    {"JentuOfTypeF8", "Sample-OMU", nullptr, kJentu},
    {"Kulva", "Kulva", nullptr, with(kJentu, {{15, 148}})},
};

// Also serves the TEST_F tests below, which have no parameter and so must not call GetParam().
class Boards : public BoardTest, public testing::WithParamInterface<Case> {
protected:
    // Every record but the sensors', which come from their own tables.
    Sizes storeSizes()
    {
        Sizes sizes;
        // Goes through all 128 identifiers. The call has to succeed for absent records too; they
        // show up as size 0 and are left out of the map.
        for (u32 id = 0; id < 128; ++id) {
            u32 size = 0;
            EXPECT_EQ(board.call("ZEL_cfgGetSize", id, out(size)), 0);
            if (size != 0 && id != 16 && id != 103)
                sizes[id] = size;
        }
        return sizes;
    }

    u32 storedWord(const Word &word)
    {
        Address record = 0;
        EXPECT_EQ(board.call("ZEL_cfgGet", word.id, out(record)), 0) << "record " << word.id;
        // Returns 0 rather than reading at address 0. The failed call is reported separately, so
        // an expected value of 0 cannot hide an absent record.
        return record ? peek<u32>(record + word.offset) : 0;
    }
};

TEST_P(Boards, StartWithoutAPeripheralsFileAndStopClean)
{
    const Case &product = GetParam();
    // Fitted first, as the variant changes single things on the finished board; both have to be
    // done before the load.
    const demo::I2cChips chips = demo::fitCompiledBoard(board, product.product, product.chips);
    if (product.variant)
        product.variant(board);
    board.load();

    EXPECT_TRUE(board.logged(std::string("[zel] Find Product: ") + product.product + ".\n"));
    EXPECT_TRUE(board.logged("ZEL Driver Initial OK !"));
    // Compares the whole maps, so no record may be added, lost or resized.
    EXPECT_EQ(storeSizes(), product.records);
    for (const Word &word : product.words)
        EXPECT_EQ(storedWord(word), word.value) << "record " << word.id << " at " << word.offset;
    for (const char *text : product.logged)
        EXPECT_TRUE(board.logged(text));
    for (const char *text : product.notLogged)
        EXPECT_FALSE(board.logged(text));
    // A count of zero would mean that the driver did not talk to the chip, for instance because a
    // record names another bus.
    for (const auto &[bus, address] : chips)
        EXPECT_NE(board.i2c(bus, address).count(), 0u) << "I2C " << bus << " at " << address;

    board.clearLog();
    board.unload();
    EXPECT_TRUE(board.logged("ZEL Driver Exit OK !"));
}

constexpr u32 kBoardNotFound = 0x20030001;

TEST_F(Boards, AFoundBoardClearsTheFaultAndAUsablePeripheralsFileWins)
{
    // Gives the driver somewhere to report the fault; it has to be there before the load that
    // raises it.
    board.provide("diagnostics");
    demo::fitCompiledBoard(board, "Jentu");
    board.hwid.product = "Jentu-X";  // a name that no table has, so a product of type 0
    board.load();
    EXPECT_TRUE(board.logged("Not probed, please check it !"));
    EXPECT_EQ(board.faults(), std::set{kBoardNotFound});

    // Nothing but the name changes, so the fault goes because the product is now found.
    board.hwid.product = "Jentu";
    board.reload();
    EXPECT_TRUE(board.faults().empty());
    EXPECT_EQ(storeSizes(), kJentu);

    // The product would still be found by its name, so the empty store shows that the file comes
    // before the compiled table.
    board.setPeripheralsFile(hex("ff ff ff ff"));  // a board without peripherals
    // The previous reload logged the product; without this the check below would see that line.
    board.clearLog();
    board.reload();
    EXPECT_FALSE(board.logged("Find Product"));
    EXPECT_EQ(storeSizes(), Sizes{});
}

// The board is found, so the fault goes, but its table cannot be stored: the store stays empty, and the sensors'
// records, which the board would have had from their compiled tables, are not looked for.
TEST_F(Boards, ATableThatCannotBeStoredLeavesTheStoreEmpty)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    board.provide("diagnostics");
    demo::fitCompiledBoard(board, "Hivra");

    // The store's block is one of the first allocations of a load.
    u32 block = 0;
    // Fails the first allocation, then the second and so on, until the log names the store's
    // block; that number is kept for the real run below.
    for (u32 nth = 1; nth <= 50 && block == 0; ++nth) {
        board.failAllocation(nth);
        board.load();
        // Switches the failure off before anything else allocates.
        board.failAllocation(0);
        if (board.logged("ZEL_cfgMemAlloc() !"))
            block = nth;
        board.unload();
        // Old messages must go, or the next round would take them for its own.
        board.clearLog();
    }
    ASSERT_NE(block, 0u);

    // Raises the fault first, so that its absence at the end means that it was cleared.
    board.hwid.product = "Hivra-X";
    board.load();
    ASSERT_EQ(board.faults(), std::set{kBoardNotFound});
    board.unload();
    board.clearLog();

    board.hwid.product = "Hivra";
    // Relies on this load allocating in the same order as the search did; the ASSERT on the
    // message stops the test if the number no longer fits.
    board.failAllocation(block);
    board.load();
    ASSERT_TRUE(board.logged("ZEL_cfgMemAlloc() !"));
    // The sum of the sizes in kHivra, so the table was found and measured before the allocation
    // failed.
    EXPECT_TRUE(board.logged("[zel] Config size 10764 !\n"));
    EXPECT_TRUE(board.logged("Cfg init failed !"));
    EXPECT_TRUE(board.faults().empty());
    EXPECT_EQ(storeSizes(), Sizes{});
    for (const u32 sensor : {16, 103}) {
        // Starts at 1, so the 0 expected below must have been written by the call.
        u32 size = 1;
        EXPECT_EQ(board.call("ZEL_cfgGetSize", sensor, out(size)), 0);
        EXPECT_EQ(size, 0u) << "record " << sensor;
    }
}

// A board function edits a copy of its table, so the next load starts again from the compiled one.
TEST_F(Boards, EachLoadStartsFromTheCompiledTable)
{
    demo::fitCompiledBoard(board, "Glenvo");
    // Version 0 expects the bridge and the IMU on bus 5, so both are attached there for the first
    // load.
    board.attach<OnI2c<Sc16is752>>(5, 0x49, 123);
    board.attach<Mpu6500>(5, 0x68, 193);
    // Low selects version 0, which makes the driver change the bus numbers; that is the edit that
    // must not last.
    board.pin(kVersionPin).drive(false);
    board.load();
    EXPECT_EQ(storeSizes(), without(kCrovu, {15}));
    // The value of a Word plays no part in reading, so it is left out here.
    EXPECT_EQ(storedWord({33, kBridgeBus}), 5u);

    board.hwid.product = "Crovu";
    // Now version 1. Had the first load edited the compiled table itself, record 15 would still be
    // gone and the bridge would still be on bus 5.
    board.pin(kVersionPin).drive(true);
    board.reload();
    EXPECT_TRUE(board.logged("ZEL Driver Initial OK !"));
    EXPECT_EQ(storeSizes(), kCrovu);
    for (const Word &word : kCrovuRecords)
        EXPECT_EQ(storedWord(word), word.value) << "record " << word.id << " at " << word.offset;
}

// Named after the row, so a failure shows which product and variant it was.
INSTANTIATE_TEST_SUITE_P(Each, Boards, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

}  // namespace
