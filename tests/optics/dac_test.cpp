// The DAC class and the AA88347.
#include <zel/dac.h>

#include "tests/chips/aa88347.h"

using namespace rig;

namespace {

// A test fills in cfg before it calls load(), which overwrites just the type, chip select, word
// length and frequency of each chip; the mode, bus and initial values set earlier survive.
class Dac : public BoardTest {
protected:
    // Chip n is on chip select n of bus 0.
    void load(std::initializer_list<u32> types, u32 count)
    {
        u32 index = 0;
        for (const u32 type : types) {
            cfg.chips[index].type = type;
            cfg.chips[index].aa88347.cs = index;
            cfg.chips[index].aa88347.bitLen = 16;
            cfg.chips[index++].aa88347.freq = 2'000'000;
        }
        // The count is given apart from the types, so that a test can announce fewer or more chips
        // than it describes.
        cfg.chipCount = count;
        board.configure(zel::ModuleId::Dac, cfg);
        board.load();
    }

    int output(u32 chip, u32 channel, u32 value)
    {
        return board.callInternal("ZEL_dacOutput", chip, in(words({channel, value})));
    }

    ZEL_DacCfg cfg{};
};

TEST_F(Dac, SendsOneWordWithTheChannelReversedAndTheValueCut)
{
    auto &dac = board.attach<Aa88347>(0, 0);
    cfg.chips[0].aa88347.mode = 3;
    load({0}, 1);
    // The channel's four bits are mirrored: 3 is 0011 and goes out as 1100 or 0c, and 8 is 1000
    // and goes out as 01. The value 0x1ff keeps its low byte, ff.
    EXPECT_EQ(output(0, 3, 0x1ff), 0);
    EXPECT_EQ(output(0, 8, 0x80), 0);
    EXPECT_EQ(dac.port().trace(), "0c ff | 01 80");
    EXPECT_EQ(dac.settings.hertz, 2'000'000u);
    EXPECT_EQ(dac.settings.mode & 3, 3u);

    dac.port().failNext();
    EXPECT_EQ(output(0, 1, 5), -1);
    EXPECT_TRUE(board.logged("Fail to send!"));
    EXPECT_EQ(output(0, 1, 6), 0);
    EXPECT_EQ(dac.output(1), 6);
}

TEST_F(Dac, WritesTheInitialValuesPastAFailure)
{
    auto &dac = board.attach<Aa88347>(0, 0);
    cfg.chips[0].aa88347 = {.initialValues = {1, 2, 3, 4, 5, 6, 7, 8}, .hasInitialValues = 2};
    dac.port().failNth(2);
    load({0}, 1);
    // The second write failed, so channel 2 stays at 0 while the six after it are still written.
    EXPECT_EQ(dac.outputs, hex("01 00 03 04 05 06 07 08"));
    EXPECT_TRUE(board.logged("Dac(AA88347) chn 8 val 8."));
}

TEST_F(Dac, RefusesWhatIsNotThereAndIgnoresUnknownChips)
{
    load({0, 2, 0}, 2);
    EXPECT_EQ(output(4, 1, 0), -1);
    EXPECT_FALSE(board.logged("dacType"));
    // Chip 2 is described but lies beyond the count of 2.
    EXPECT_EQ(output(2, 1, 0), -1);
    EXPECT_TRUE(board.logged("dacType 1, chipId 2, chipNum 2"));
    EXPECT_EQ(output(0, 0, 0), -1);
    EXPECT_EQ(output(0, 9, 0), -1);
    EXPECT_TRUE(board.logged("[zel] chn 9\n"));
    // An entry of type 2 succeeds without a look at the channel, so even 9 passes.
    EXPECT_EQ(output(1, 9, 0), 0);
    EXPECT_EQ(board.logCount("Input para error."), 4u);
    EXPECT_EQ(board.spi(0, 0).count() + board.spi(0, 1).count(), 0u);
}

TEST_F(Dac, ServesChipsAfterAGapUntilItStops)
{
    load({0, 1, 0, 0}, 99);
    // Type 1 is refused, but the chips behind it keep their own numbers.
    EXPECT_EQ(output(1, 1, 7), -1);
    EXPECT_EQ(output(3, 1, 7), 0);
    board.callInternal("ZEL_dacDeinit");
    EXPECT_EQ(output(3, 1, 9), -1);
    EXPECT_EQ(board.spi(0, 3).trace(), "08 07");
}

TEST_F(Dac, OneFailingChipTakesTheOthersAlong)
{
    cfg.chips[1].aa88347.busId = 9;
    load({0, 0}, 2);
    EXPECT_TRUE(board.logged("Fail to init spiBus9 device1"));
    EXPECT_TRUE(board.logged("Fail to init Dac(aa88347) chip 1"));
    // Chip 0 is set up correctly and is refused all the same.
    EXPECT_EQ(output(0, 1, 0), -1);
}

}  // namespace
