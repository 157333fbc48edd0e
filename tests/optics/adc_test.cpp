// The ADC class and its two I2C converters.
#include <zel/adc.h>

#include "tests/chips/ads_converters.h"
#include "tests/sweep/not_started.h"

using namespace rig;

namespace {

// Reads analog inputs through the zelAdc device and checks how each channel type turns a raw
// reading into a state, a key or a value. Tests load a table of channels, set the readings on the
// simulated processor, its pins or an I2C converter, and query one channel by its index. Inputs
// are started by opening the device, not by loading, and stop at the last close, except where a
// channel of an unserved type precedes others. Refused requests must leave the caller's buffer as
// it was.
constexpr u32 kState = 0xC0045200, kKey = 0xC0045201, kValue = 0xC0045202, kCfg = 0xC0045203, kNamed = 0xC0045204,
              kCount = 0xC0045205;

class AdcClass : public BoardTest {
protected:
    void load(const std::vector<ZEL_AdcCfg> &channels)
    {
        board.configure(zel::ModuleId::Adc, channels);
        board.load();
    }

    // The request is filled with 77, so the answer shows which fields the driver sets: the channel
    // comes back as sent and the reserved word as zero. A value still at 77 was not written.
    static u32 read(const Device &adc, u32 command, u32 channel = 0)
    {
        const AdcValueParam answer = adc.query(command, AdcValueParam{77, channel, {77}});
        EXPECT_EQ(answer.channel, channel);
        EXPECT_EQ(answer.reserved[0], 0u);
        return answer.value;
    }

    // A failed read copies nothing out, not even the zeroed record of a success.
    static void expectRefused(const Device &adc, u32 command, u32 channel = 0)
    {
        // Bytes 4 to 7 are the channel and the rest is filler, so any byte copied out by a failed
        // read would show.
        const Bytes request = Bytes(32, 0xEE).put(4, le32(channel));
        EXPECT_EQ(adc.refuse(command, request), request) << std::hex << command << " " << channel;
    }

    // Works on input 3, which the callers configure as channel 0. The device closes on return, so
    // they can unload straight afterwards.
    void expectMeanings(u32 command, std::initializer_list<std::pair<u32, u32>> cases)
    {
        const Device adc("zelAdc");
        for (const auto &[reading, meaning] : cases) {
            board.soc.setAdc(3, reading);
            EXPECT_EQ(read(adc, command), meaning) << std::hex << reading;
        }
    }
};

TEST_F(AdcClass, TurnsReadingsIntoStatesAndKeys)
{
    load({{.adcId = 3, .type = 0}});
    // State 1 lies in a band near the top and state 0 in one lower down; readings between and
    // outside give 2. 0xDF000001 and 0x5EFFFFFF fall just out of their bands.
    expectMeanings(kState, {{0x80000000, 2}, {0xDC000000, 1}, {0xDF000001, 2}, {0x62000000, 0}, {0x5EFFFFFF, 2}});
    expectMeanings(kKey, {{0xE3FFFFFF, 5},
                          {0xA0000000, 0},
                          {0xC3745D16, 1},
                          {0x80094F20, 2},
                          {0x30000000, 3},
                          {0x1C000000, 4},
                          {0x50000000, 0}});
    // Two readings gave key 0, but just one of them is reported as undefined.
    EXPECT_EQ(board.logCount("Undefine btn:0x"), 1u);
    board.unload();
    load({{.adcId = 3, .type = 1}});
    // Type 1 has a single threshold and no state 2: below 0x50000000 is 1, and from there on 0.
    expectMeanings(kState, {{0x4FFFFFFF, 1}, {0x50000000, 0}});
    board.unload();
    load({{.adcId = 3, .type = 2}});
    // Type 2 reaches state 1 at exactly 0xB26C9B26; one less is already 2.
    expectMeanings(kState, {{0xB26C9B26, 1}, {0xB26C9B25, 2}, {0x364D9364, 0}, {0x45D1745D, 2}});

    const Device adc("zelAdc");
    board.soc.fail(Soc::Op::AdcRead);
    for (const u32 command : {kState, kKey, kValue, kNamed})
        expectRefused(adc, command);  // 0 would be a valid state and key
}

TEST_F(AdcClass, TakesAPinForAVoltage)
{
    // The driver logs the pin number as 4116, which is 0x1000 + 20. With activeLevel 0 a low pin
    // is active, state 1.
    load({{.type = 3, .levelGpio = 0x1000 | 20, .activeLevel = 0}});
    Device adc("zelAdc");
    EXPECT_EQ(read(adc, kState), 1u);
    board.pin(20).drive(true);
    EXPECT_EQ(read(adc, kState), 0u);
    EXPECT_EQ(read(adc, kKey), 0u);
    EXPECT_EQ(read(adc, kValue), 0u);
    // The request succeeds, but the 77 that was sent in comes back: a pin has no reading to give.
    EXPECT_EQ(adc.query(kNamed, AdcValueParam{77}).value, 77u);

    board.pin(20).failLevel();
    expectRefused(adc, kState);  // 0 would be a valid state
    EXPECT_TRUE(board.logged("VEM_gpioGetLevel 4116 failed!"));
    board.pin(20).failLevel(false);

    adc.close();
    board.unload();
    load({{.type = 3, .levelGpio = 0xffff, .activeLevel = 0}});
    EXPECT_EQ(read(Device("zelAdc"), kState), 0u) << "without a pin it is never active";
}

TEST_F(AdcClass, ServesSeveralChannelsWhileOpen)
{
    auto &chip = board.attach<Ads111x>(2, 0x49);
    chip.input = 0xfedc;
    board.soc.setAdc(5, 1234);
    const std::vector<ZEL_AdcCfg> channels{
        {.adcId = 4, .mode = 7, .startSetting = 8, .settings = {9, 10}, .type = 1},
        {.adcId = 5, .type = 4},
        {.type = 7, .bus = 2, .address = 0x49},
    };
    load(channels);

    // The converter is the third channel, so the open fails after the first two inputs were
    // started, and they have to be stopped again.
    chip.port().failNext();
    EXPECT_EQ(Device::tryOpen("zelAdc"), -1);
    EXPECT_FALSE(board.soc.adc(4).running);
    // Also empties the trace, so that it begins with the open that succeeds.
    chip.port().clear();

    Device adc("zelAdc");
    // A second open joins the first. The trace below has the converter set up once, and closing
    // this one leaves the channels running.
    EXPECT_EQ(Device::tryOpen("zelAdc"), 0);
    EXPECT_EQ(board.soc.adc(4).settings, (std::array<u32, 5>{7, 0, 0, 9, 10}));
    EXPECT_EQ(board.soc.adc(4).setting, 8u);
    EXPECT_EQ(adc.query<u32>(kCount), 3u);
    // The table takes 3 * 64 = 192 bytes of the answer, and 4 zero bytes follow.
    EXPECT_EQ(adc.query(kCfg, Bytes(196)), bytesOf(channels) + Bytes(4));
    EXPECT_EQ(read(adc, kState, 1), 1234u);
    EXPECT_EQ(read(adc, kNamed, 2), 0xfedcu);
    EXPECT_EQ(chip.port().trace(), "w 01 04 83 | w 00 r fe dc");
    chip.port().failNext();
    expectRefused(adc, kNamed, 2);
    EXPECT_TRUE(board.logged("Fail to read ADS111X"));
    expectRefused(adc, kState);
    // The last channel is 2, so 3 is the first index out of range, and ~0U would pass a signed
    // comparison.
    expectRefused(adc, kNamed, 3);
    expectRefused(adc, kNamed, ~0U);
    EXPECT_EQ(adc.ioctl(kNamed, kWildPointer), -1);
    adc.close();
    EXPECT_FALSE(board.soc.adc(5).running);
}

TEST_F(AdcClass, AnInputThatDoesNotStartFailsTheOpenUntilItDoes)
{
    load({{.adcId = 3, .type = 4}});
    // Fails one start. The next open tries again and needs no reload.
    board.soc.fail(Soc::Op::AdcStart, 1);
    EXPECT_EQ(Device::tryOpen("zelAdc"), -1);
    EXPECT_TRUE(board.logged("ADC 3 Start failed"));
    EXPECT_FALSE(board.soc.adc(3).running);
    board.soc.setAdc(3, 77);
    EXPECT_EQ(read(Device("zelAdc"), kNamed), 77u);
}

TEST_F(AdcClass, ReadsCurrentLoopsThroughAnAds7830)
{
    auto &chip = board.attach<Ads7830>(2, 0x48);
    chip.inputs = {0, 30, 50, 246, 250, 0x80, 1, 247};
    // Nine channels are configured for a converter with eight inputs, so that index 8 is in the
    // table but has no input.
    load(std::vector<ZEL_AdcCfg>(9, {.adcId = 5, .type = 5, .bus = 2, .chipGpio = 0xffff}));
    const Device adc("zelAdc");
    // Input 5, as adcId says, reads 0x80, and the byte is repeated in all four places of the
    // value.
    EXPECT_EQ(read(adc, kValue), 0x80808080u);
    EXPECT_EQ(chip.port().trace(), "w ec | r 80 | w ec | r 80");

    u32 channel = 0;
    // 0 stays 0, which tells an open loop from a low one. Other readings are held within 49 to
    // 247: 30 and 1 become 49, and 250 becomes 247.
    for (const u32 expected : {0, 49, 50, 246, 247, 128, 49, 247})
        EXPECT_EQ(read(adc, kNamed, channel++), expected);
    expectRefused(adc, kNamed, 8);
    EXPECT_EQ(read(adc, kValue), 0xf7f7f7f7u) << "the last input stays selected";
    chip.port().failNth(2);
    expectRefused(adc, kNamed);
}

TEST_F(AdcClass, OpensWhatPrecedesAnUnservedChannelOnceAndUntilTheUnload)
{
    load({{.adcId = 1, .type = 4}, {.type = 6}, {.adcId = 2, .type = 4}});
    EXPECT_EQ(Device::tryOpen("zelAdc"), 0);
    // Opening and closing once more must take nothing further, so what the first open holds is not
    // taken twice.
    const auto held = Board::resources();
    expectRefused(Device("zelAdc"), kNamed, 2);
    EXPECT_EQ(Board::resources(), held);
    EXPECT_TRUE(board.soc.adc(1).running);
    board.unload();
    EXPECT_FALSE(board.soc.adc(1).running);
}

TEST_F(AdcClass, PrintsAMultiplexedVoltage)
{
    board.soc.setAdc(6, 0x80000000);
    load({{.adcId = 6, .type = 8, .selectGpios = {20, 21, 22}, .reference = 62}});
    EXPECT_EQ(writeProc("zelAdc", "d 0 5"), -1) << "closed";
    writeProc("zelAdc", "o");
    writeProc("zelAdc", "d 0 6");
    EXPECT_EQ(readProc("zelAdc"), "ADC [0] Get path[6] raw[0x80000000] Volt[34.10]V\n");
    writeProc("zelAdc", "d 0 1");
    // The three pins carry the path number in binary, lowest bit on the first pin: path 1 sets pin
    // 20 alone.
    EXPECT_EQ((std::array{board.pin(20).level(), board.pin(21).level(), board.pin(22).level()}),
              (std::array{true, false, false}));
    board.soc.setAdc(6, 0x40000000);
    writeProc("zelAdc", "d 0 0");
    EXPECT_EQ(readProc("zelAdc"), "ADC [0] Get path[0] raw[0x40000000] Volt[4.80]V\n");
    board.soc.setAdc(6, 0x4f000000);
    writeProc("zelAdc", "d 0 0");
    EXPECT_EQ(readProc("zelAdc"), "ADC [0] Get path[0] raw[0x4f000000] Volt[6.08]V\n");
    writeProc("zelAdc", "r");
    EXPECT_EQ(readProc("zelAdc"), "adcType = 8\nadc value = 2\n");
    // There is one channel, so index 1 is refused. Three pins reach paths 0 to 7, so 8 and -1 are
    // refused, as is a line without numbers.
    for (const char *line : {"d 1 0", "d 0 8", "d 0 -1", "d"})
        EXPECT_EQ(writeProc("zelAdc", line), -1) << line;
}

using sweep::NotStarted;
using sweep::Unstarted;

// Without its chip, or without a start, the class fails every request of the devices that stay.
const NotStarted kUnstarted[] = {
    NotStarted{"ConverterWithoutItsChip",
               [](Board &board) {
                   // No chip is attached at this bus and address, so the converter cannot be set
                   // up.
                   board.configure<ZEL_AdcCfg>(zel::ModuleId::Adc,
                                               {{.type = ZEL_ADC_TYPE_ADS111X, .bus = 6, .address = 0x4d}});
               },
               {"zelAdc"}},
};

INSTANTIATE_TEST_SUITE_P(Optics, Unstarted, testing::ValuesIn(kUnstarted), Unstarted::name);

}  // namespace
