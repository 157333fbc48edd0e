// The compiled boards: each product of the board list starts its board without a peripherals.bin.
#include <zel/alarm.h>
#include <zel/com.h>
#include <zel/imu.h>
#include <zel/uart_bridge.h>

#include "tests/chips/ak7755.h"
#include "tests/chips/fpga.h"
#include "tests/chips/inertial.h"
#include "tests/chips/rx_clock.h"
#include "tests/chips/tavro.h"
#include "tests/chips/thermometers.h"
#include "tests/chips/uart_bridges.h"
#include "tests/rig/rig.h"

using namespace rig;

namespace {

using Sizes = std::map<u32, u32>;  // record identifier: size in bytes

constexpr u32 kVersionPin = 8;
constexpr const char *kSwitchMarker = "/var/tmp/A1B1SupportSwitch";

Sizes with(Sizes sizes, const Sizes &more)
{
    for (const auto &[id, size] : more)
        sizes[id] = size;
    return sizes;
}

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

// The chips that a compiled board names, so that each of its modules can start. Each returns the I2C chips that must
// hear from the driver at load; the codec and the video link wait for their devices to be used.
using Chips = std::vector<std::pair<u32, u32>> (*)(Board &board);

std::vector<std::pair<u32, u32>> clockAndCodec(Board &board)
{
    board.attach<Rx8010>(1, RxClock::kAddress);
    board.attach<Ak7755>(0, Ak7755::kAddress);
    return {{1, RxClock::kAddress}};
}

// It keeps the time in the SoC.
std::vector<std::pair<u32, u32>> hivraChips(Board &board)
{
    board.attach<Tavro>(0, Tavro::kAddress, 0x69);
    board.attach<Ak7755>(0, Ak7755::kAddress);
    return {};
}

std::vector<std::pair<u32, u32>> jentuChips(Board &board)
{
    board.attach<Rx8010>(1, RxClock::kAddress);
    board.attach<Tmp75>(6, 0x48).sense(20);
    return {{1, RxClock::kAddress}, {6, 0x48}};
}

std::vector<std::pair<u32, u32>> kulvaChips(Board &board)
{
    auto chips = jentuChips(board);
    board.attach<Ak7755>(0, Ak7755::kAddress);
    return chips;
}

std::vector<std::pair<u32, u32>> traffic(Board &board)
{
    board.attach<FpgaRegisters>(3, 0);
    board.attach<FpgaConfigPort>(3, 1, 4096);
    auto chips = jentuChips(board);
    board.attach<Ak7755>(0, Ak7755::kAddress);
    return chips;
}

// A board of the later hardware version, with the UART bridge on bus 4 and the IMU on bus 7.
std::vector<std::pair<u32, u32>> crovuChips(Board &board)
{
    board.pin(kVersionPin).drive(true);
    auto chips = traffic(board);
    board.attach<OnI2c<Sc16is752>>(4, 0x48, 124);
    board.attach<Mpu6500>(7, 0x68, 192);
    chips.insert(chips.end(), {{4, 0x48}, {7, 0x68}});
    return chips;
}

std::vector<std::pair<u32, u32>> crovuVersion0Chips(Board &board)
{
    board.pin(kVersionPin).drive(false);
    auto chips = traffic(board);
    board.attach<OnI2c<Sc16is752>>(5, 0x49, 123);
    board.attach<Mpu6500>(5, 0x68, 193);
    chips.insert(chips.end(), {{5, 0x49}, {5, 0x68}});
    return chips;
}

std::vector<std::pair<u32, u32>> videoLinkChips(Board &board)
{
    board.attach<Tavro>(0, Tavro::kAddress, 0x69);
    return clockAndCodec(board);
}

std::vector<std::pair<u32, u32>> dufraChips(Board &board)
{
    board.attach<Tavro>(0, Tavro::kAddress, 0x69);
    return traffic(board);
}

std::vector<std::pair<u32, u32>> lurmaChips(Board &board)
{
    board.attach<Ak7755>(0, Ak7755::kAddress);
    return jentuChips(board);
}

struct Case {
    const char *name;  // of the test
    const char *product;
    u32 line;
    Chips chips;
    Sizes records;
    void (*variant)(Board &board) = nullptr;
    std::vector<Word> words = {};
    std::vector<const char *> logged = {};
    std::vector<const char *> notLogged = {};
};

const Sizes kNepto{{0, 8000}, {1, 140},  {2, 136},  {4, 176},  {7, 760},  {12, 692},  {15, 148}, {17, 184}, {18, 20},
                   {21, 36},  {22, 640}, {23, 172}, {59, 256}, {60, 200}, {107, 264}, {112, 28}, {113, 32}};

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

constexpr size_t kBridgeBus = offsetof(ZEL_I2C2UartParamsCfg, device.i2c.busId);
constexpr size_t kImuBus = offsetof(ZEL_ImuCfg, port.bus);
constexpr size_t kPortChange = offsetof(ZEL_ComPortCfg, ports[0].changeGpio);

constexpr size_t kPortRs485 = offsetof(ZEL_ComPortCfg, ports[0].rs485Gpio);
constexpr size_t kMotorChip = 368;  // the chip of a motor without a list of chips
constexpr u32 kDrv8837 = 7, kAn41908 = 2;
constexpr size_t kIrisPwm = 8;
constexpr u32 kGorpaPin = 110;

const std::vector<Word> kOldGorpa{{12, kPortRs485, 127}, {11, offsetof(ZEL_AlarmCfg, inputPins) + 4, 0xffffffff},
                                  {21, 4, 0x0202},       {57, offsetof(ZEL_MutiAlarmCfg, pins), 0xffff0004},
                                  {48, 8, 0xffff},       {41, kMotorChip, kDrv8837},
                                  {66, kIrisPwm, 0}};
const std::vector<Word> kNewGorpa{{12, kPortRs485, 128},
                                  {11, offsetof(ZEL_AlarmCfg, inputPins) + 4, 0x00060005},
                                  {21, 4, 0x0204},
                                  {57, offsetof(ZEL_MutiAlarmCfg, pins), 0x00070004},
                                  {48, 8, 216}};
const std::vector<Word> kQesta{{41, kMotorChip, kAn41908}, {66, kIrisPwm, 1}};

void newGorpaBoard(Board &board) { board.pin(kGorpaPin).drive(true); }

const std::vector<Word> kCrovuRecords{{33, kBridgeBus, 4}, {80, kImuBus, 7}, {12, kPortChange, 0xffff}};
const std::vector<Word> kCrovuVersion0Records{{33, kBridgeBus, 5}, {80, kImuBus, 5}};

void withSwitchMarker(Board &) { writeFile(kSwitchMarker, ""); }

const char *const kSwitch = "[zel] A1B1 support 232/485 switch\n";
const char *const kNoSwitch = "[zel] A1B1 did not support 232/485 switch\n";
const std::vector<const char *> kUsbSequence{"[zel] USB GPIO Max is 5\n", "[zel] Init USB Sque Power sucessed.\n"};
const char *const kOldVersion = "get hardware version failed! use old version";

const Case kCases[] = {
    // The terminal keeps its SD-card record only where the identification has a card; it has no Wi-Fi record.
    {"Nepto", "Nepto", Hwid::Qe, clockAndCodec, without(kNepto, {18}), {}, {}, {"[zel] ZEL_cfgInit_Nepto cfg init\n"}},
    {"NeptoWithCardAndWifi", "Nepto", Hwid::Qe, clockAndCodec, kNepto,
     [](Board &board) {
         board.hwid[Hwid::SdCard] = 1;
         board.hwid[Hwid::Wifi] = 1;
     }},

    {"Hivra", "Hivra", Hwid::Jy, hivraChips, kHivra},
    {"Nolvas", "Nolvas", Hwid::Jy, hivraChips, kHivra},

    {"Crovu", "Crovu", Hwid::Omu, crovuChips, kCrovu, {}, kCrovuRecords, {"[zel] Config is 1\n", kNoSwitch}},
    {"CrovuOfVersion0",
     "Crovu",
     Hwid::Omu,
     crovuVersion0Chips,
     kCrovu,
     {},
     kCrovuVersion0Records,
     {"[zel] Config is 0\n"}},
    {"CrovuWithoutVersionPin",
     "Crovu",
     Hwid::Omu,
     crovuChips,
     kCrovu,
     [](Board &board) { board.pin(kVersionPin).failClaim(); },
     kCrovuRecords,
     {"get Config Gpio 8 failed!", kOldVersion},
     {"Config is"}},
    {"CrovuM",
     "Crovu-M",
     Hwid::Omu,
     crovuChips,
     with(kCrovu, {{20, 20}}),
     withSwitchMarker,
     {{12, kPortChange, 31}},
     {kSwitch}},
    {"Glenvo",
     "Glenvo",
     Hwid::Omu,
     crovuChips,
     without(kCrovu, {15}),
     withSwitchMarker,
     {{57, offsetof(ZEL_MutiAlarmCfg, pins), 0x00050004},
      {57, offsetof(ZEL_MutiAlarmCfg, pins) + 4, 0x00070006},
      {12, kPortChange, 0xffff}},
     {},
     {"A1B1"}},
    {"Bunzo", "Bunzo", Hwid::Omu, crovuChips, without(kCrovu, {15}), {}, {}, {}, {"A1B1"}},
    {"VarnuWithSwitch", "Varnu", Hwid::Omu, crovuChips, kCrovu, withSwitchMarker, {{12, kPortChange, 31}}, {kSwitch}},
    {"VarnuS3", "Varnu-S3", Hwid::Omu, crovuChips, kCrovu, {}, {}, {kNoSwitch}},
    {"Brelo", "Brelo", Hwid::Omu, crovuChips, kCrovu, {}, {}, {kNoSwitch}},
    {"SultaM", "Sulta-M", Hwid::Omu, crovuChips, with(kCrovu, {{20, 20}}), {}, {}, {kNoSwitch}},
    {"Harkip", "Harkip", Hwid::Omu, crovuChips, kCrovu, withSwitchMarker, {{12, kPortChange, 0xffff}}, {}, {"A1B1"}},
    {"Trolva", "Trolva", Hwid::Omu, crovuChips, kCrovu, {}, {}, {kNoSwitch}},
    {"Mezrat", "Mezrat", Hwid::Omu, crovuChips, kCrovu, {}, {}, {}, {"A1B1"}},
    {"Pravu", "Pravu", Hwid::Omu, crovuChips, kCrovu},
    {"Wispo", "Wispo", Hwid::Omu, crovuChips, kCrovu},

    {"Rimbo", "Rimbo", Hwid::Omu, dufraChips, kDufra},
    {"Tevro", "Tevro", Hwid::Omu, dufraChips, kDufra},

    // A pin that reads 0 is the old board.
    {"Gorpa", "Gorpa", Hwid::Omu, videoLinkChips, kGorpa, {}, kOldGorpa, {"[zel] Config is 0\n"}, {"new board"}},
    {"GorpaNewBoard", "Gorpa", Hwid::Omu, videoLinkChips, kGorpa, newGorpaBoard, kNewGorpa, {"[zel] new board!\n"}},
    {"GorpaWithoutVersionPin",
     "Gorpa",
     Hwid::Omu,
     videoLinkChips,
     kGorpa,
     [](Board &board) {
         newGorpaBoard(board);
         board.pin(kGorpaPin).failClaim();
     },
     kOldGorpa,
     {"get Config Gpio 110 failed!", kOldVersion},
     {"new board"}},
    {"QestaLzf", "Qesta-LZF", Hwid::Omu, videoLinkChips, kGorpa, newGorpaBoard, kQesta},
    {"QestaIrlzf", "Qesta-IRLZF", Hwid::Omu, videoLinkChips, with(kGorpa, {{7, 608}}), {}, kQesta},
    {"WazdelIrlzf", "Wazdel-IRLZF", Hwid::Omu, videoLinkChips, with(kGorpa, {{7, 608}}), {}, kOldGorpa},
    {"QestaRirlzf", "Qesta-RIRLZF", Hwid::Omu, videoLinkChips, with(kGorpa, {{7, 608}}), {}, kOldGorpa},

    {"LurmaOfTypeFD", "Sample-OMU-FD", Hwid::Omu, lurmaChips, kLurma, {}, {}, kUsbSequence},
    {"LurmaOfTypeFE", "Sample-OMU-FE", Hwid::Omu, lurmaChips, kLurma, {}, {}, kUsbSequence},
    {"LurmaLf4", "Lurma-LF4", Hwid::Omu, lurmaChips, without(kLurma, {41, 67})},
    {"LurmaLf4S", "Lurma-LF4-S", Hwid::Omu, lurmaChips, without(kLurma, {4, 41, 67})},
    {"YundoLf4", "Yundo-LF4", Hwid::Omu, lurmaChips, without(kLurma, {41, 67})},

    {"Jentu", "Jentu", Hwid::Omu, jentuChips, kJentu},
    {"Rendow", "Rendow", Hwid::Omu, jentuChips, kJentu},
    {"JentuOfTypeF8", "Sample-OMU", Hwid::Omu, jentuChips, kJentu},
    {"Kulva", "Kulva", Hwid::Omu, kulvaChips, with(kJentu, {{15, 148}})},
};

class Boards : public BoardTest, public testing::WithParamInterface<Case> {
protected:
    // Every record but the sensors', which come from their own tables.
    Sizes storeSizes()
    {
        Sizes sizes;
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
        return record ? peek<u32>(record + word.offset) : 0;
    }
};

TEST_P(Boards, StartWithoutAPeripheralsFileAndStopClean)
{
    const Case &product = GetParam();
    board.hwid.product = product.product;
    board.hwid[Hwid::Line] = product.line;
    board.setPeripheralsFile(std::nullopt);
    const auto chips = product.chips(board);
    if (product.variant)
        product.variant(board);
    board.load();

    EXPECT_TRUE(board.logged(std::string("[zel] Find Product: ") + product.product + ".\n"));
    EXPECT_TRUE(board.logged("ZEL Driver Initial OK !"));
    EXPECT_EQ(storeSizes(), product.records);
    for (const Word &word : product.words)
        EXPECT_EQ(storedWord(word), word.value) << "record " << word.id << " at " << word.offset;
    for (const char *text : product.logged)
        EXPECT_TRUE(board.logged(text));
    for (const char *text : product.notLogged)
        EXPECT_FALSE(board.logged(text));
    for (const auto &[bus, address] : chips)
        EXPECT_NE(board.i2c(bus, address).count(), 0u) << "I2C " << bus << " at " << address;

    board.clearLog();
    board.unload();
    EXPECT_TRUE(board.logged("ZEL Driver Exit OK !"));
}

// A board function edits a copy of its table, so the next load starts again from the compiled one.
TEST_F(Boards, EachLoadStartsFromTheCompiledTable)
{
    board.hwid.product = "Glenvo";
    board.hwid[Hwid::Line] = Hwid::Omu;
    board.setPeripheralsFile(std::nullopt);
    crovuChips(board);
    board.attach<OnI2c<Sc16is752>>(5, 0x49, 123);
    board.attach<Mpu6500>(5, 0x68, 193);
    board.pin(kVersionPin).drive(false);
    board.load();
    EXPECT_EQ(storeSizes(), without(kCrovu, {15}));
    EXPECT_EQ(storedWord({33, kBridgeBus}), 5u);

    board.hwid.product = "Crovu";
    board.pin(kVersionPin).drive(true);
    board.reload();
    EXPECT_TRUE(board.logged("ZEL Driver Initial OK !"));
    EXPECT_EQ(storeSizes(), kCrovu);
    for (const Word &word : kCrovuRecords)
        EXPECT_EQ(storedWord(word), word.value) << "record " << word.id << " at " << word.offset;
}

INSTANTIATE_TEST_SUITE_P(Each, Boards, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

}  // namespace
