// The compiled boards: each product of the board list starts its board without a peripherals.bin.
#include "tests/chips/ak7755.h"
#include "tests/chips/rx_clock.h"
#include "tests/chips/tavro.h"
#include "tests/chips/thermometers.h"
#include "tests/rig/rig.h"

using namespace rig;

namespace {

using Sizes = std::map<u32, u32>;  // record identifier: size in bytes

constexpr u32 kConfigPin = 8;

// The chips that a compiled board names, so that each of its modules can start.
void hivraChips(Board &board)
{
    board.attach<Rx8010>(1, RxClock::kAddress);
    board.attach<Ak7755>(0, Ak7755::kAddress);
    board.attach<Tavro>(0, Tavro::kAddress, 0x69);
}

struct Case {
    const char *name;  // of the test
    const char *product;
    u32 line;
    void (*chips)(Board &board);
    Sizes records;
    void (*variant)(Board &board) = [](Board &) {};
};

const Sizes kHivra{{0, 8000}, {1, 140},  {2, 136},  {4, 176}, {12, 692}, {15, 148}, {17, 184},
                   {18, 20},  {22, 640}, {23, 172}, {26, 64}, {27, 232}, {66, 160}};

const Sizes kNepto{{0, 8000}, {1, 140},  {2, 136},  {4, 176},  {7, 760},  {12, 692},  {15, 148}, {17, 184}, {18, 20},
                   {21, 36},  {22, 640}, {23, 172}, {59, 256}, {60, 200}, {107, 264}, {112, 28}, {113, 32}};

Sizes without(Sizes sizes, std::initializer_list<u32> ids)
{
    for (const u32 id : ids)
        sizes.erase(id);
    return sizes;
}

void hivraChips(Board &board);

const Sizes kJentu{{0, 8000}, {1, 140},  {2, 136},  {7, 304},  {11, 836}, {12, 692}, {17, 184}, {21, 36},
                   {23, 172}, {24, 368}, {32, 160}, {34, 804}, {39, 200}, {57, 224}, {69, 804}};

void jentuChips(Board &board)
{
    board.attach<Rx8010>(1, RxClock::kAddress);
    board.attach<Tmp75>(6, 0x48).sense(20);
}

void kulvaChips(Board &board)
{
    jentuChips(board);
    board.attach<Ak7755>(0, Ak7755::kAddress);
}

Sizes with(Sizes sizes, const Sizes &more)
{
    sizes.insert(more.begin(), more.end());
    return sizes;
}
void neptoChips(Board &board)
{
    board.attach<Rx8010>(1, RxClock::kAddress);
    board.attach<Ak7755>(0, Ak7755::kAddress);
}

const Case kCases[] = {
    {"Jentu", "Jentu", Hwid::Omu, jentuChips, kJentu},
    {"Rendow", "Rendow", Hwid::Omu, jentuChips, kJentu},
    {"JentuOfTypeF8", "Sample-OMU", Hwid::Omu, jentuChips, kJentu},
    {"Kulva", "Kulva", Hwid::Omu, kulvaChips, with(kJentu, {{15, 148}})},
    // The terminal keeps its SD-card record only where the identification has a card; it has no Wi-Fi record.
    {"Nepto", "Nepto", Hwid::Qe, neptoChips, without(kNepto, {18})},
    {"NeptoWithCardAndWifi", "Nepto", Hwid::Qe, neptoChips, kNepto,
     [](Board &board) {
         board.hwid[Hwid::SdCard] = 1;
         board.hwid[Hwid::Wifi] = 1;
     }},
    {"Hivra", "Hivra", Hwid::Jy, hivraChips, kHivra},
    {"Nolvas", "Nolvas", Hwid::Jy, hivraChips, kHivra},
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
};

TEST_P(Boards, StartWithoutAPeripheralsFile)
{
    const Case &board_case = GetParam();
    board.hwid.product = board_case.product;
    board.hwid[Hwid::Line] = board_case.line;
    board.setPeripheralsFile(std::nullopt);
    board_case.chips(board);
    board_case.variant(board);
    board.load();

    EXPECT_TRUE(board.logged(std::string("[zel] Find Product: ") + board_case.product + ".\n"));
    EXPECT_TRUE(board.logged("ZEL Driver Initial OK !"));
    EXPECT_EQ(storeSizes(), board_case.records);
}

INSTANTIATE_TEST_SUITE_P(Each, Boards, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

}  // namespace
