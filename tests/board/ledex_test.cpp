// Extended LEDs, on each of their six ways.
#include "tests/board/panel_fixture.h"
#include "tests/chips/led_controllers.h"

namespace rig {
namespace {

using testing::ElementsAre;

// Checks the extended LEDs on each way of driving them: pins, a PWM channel, both together, a
// microcontroller, a multi-channel chip and pins that mix a colour by their on times. The builders
// produce raw 448-byte entries, fit() starts the module with them and set() sends a state, a
// colour and two times to LED 0. Results come from the histories of the pins and the channel or
// from what the attached chip received. What the two times mean depends on the way and the state.
class LedEx : public PanelTest {
protected:
    enum State : u32 { kOn, kOff, kBlink, kRotate, kSequence };
    static constexpr u32 kRed = 0xFF0000, kGreen = 0xFF00, kBlue = 0xFF;
    static constexpr u32 kLedBus = 3, kAddress = 0x54, kChannel = 6;

    // It starts off, and animations have a tick of 10 ms.
    static Bytes entry(u32 way) { return Bytes(448).put(24, le32(way)).put(288, le32(kOff)).put(320, le32(10)); }
    static Bytes onPins(u32 way = 1)
    {
        return entry(way)
            .put(28, le16(3) + le16(70) + le16(71) + le16(72))
            .put(68, words({kRed, kGreen, kBlue}))
            .put(140, le16(1));
    }
    // Offset 40 is the level at which the LED shines and offset 64 the duty of a blink, 8000 for
    // 80 %.
    static Bytes onPwm() { return entry(2).put(28, words({1000, kChannel, 0, 1})).put(64, le32(8000)); }
    static Bytes onPinsAndPwm() { return onPins(3).put(142, le16(1000) + words({kChannel, 0, 1})); }
    static Bytes onI2cChip(u32 way) { return entry(way).put(28, words({kLedBus, kAddress})); }
    static Bytes onChannels(const char *map, u32 steps = 0, u8 group = 0)
    {
        // Unused map bytes are 0xFF. Offset 36 is the number of steps of a rotation, 60 the number
        // of channels lit together and 300 the brightness.
        return onI2cChip(6)
            .put(36, le32(steps) + Bytes(18, 0xFF).put(0, hex(map)))
            .put(60, Bytes{group})
            .put(300, le32(0x44));
    }
    static Bytes mixture(u16 pinCount)
    {
        return entry(7)
            .put(32, words({100, 16}) + le16(pinCount) + le16(70) + le16(71) + le16(72))
            .put(48, words({kRed, kGreen, kBlue, 1}));
    }

    void fit(const Frames &leds) { start(zel::ModuleId::LedEx, leds); }

    static int set(State state, u32 colour = 0, u32 timeA = 0, u32 timeB = 0)
    {
        return request(20, {0, state, colour, timeA, timeB});
    }

    // The duties with which the channel was enabled, and when.
    std::vector<u32> duties(std::vector<Time> *times = nullptr)
    {
        std::vector<u32> shown;
        for (const PwmState &state : board.pwm(kChannel).history()) {
            if (!state.enabled)
                continue;
            shown.push_back(state.duty());
            if (times)
                times->push_back(state.time);
        }
        // Emptied so that the next call sees only what happened since; a bare call discards the
        // past.
        board.pwm(kChannel).clearHistory();
        return shown;
    }

    // What the pin did while the channel was enabled: the share of each period at the high level.
    std::vector<u32> highShares()
    {
        std::vector<u32> shown;
        for (const PwmState &state : board.pwm(kChannel).history()) {
            if (state.enabled)
                shown.push_back(state.highShare());
        }
        board.pwm(kChannel).clearHistory();
        return shown;
    }

    // The pins in the order in which they were lit.
    std::string litOrder()
    {
        std::map<Time, char> edges;
        for (const auto &[pin, name] : {std::pair{70, 'r'}, {71, 'g'}, {72, 'b'}}) {
            for (const PinChange &change : board.pin(pin).history()) {
                if (change.level)
                    edges[change.time] = name;
            }
        }
        std::string order;
        for (const auto &edge : edges)
            order += edge.second;
        return order;
    }
};

TEST_F(LedEx, PinsShowAColourAndBlinkIt)
{
    fit({onPins()});
    // Pins have no brightness: the red 0x01 and the blue 0x80 light theirs alike, and the green
    // 0x00 leaves its pin dark.
    EXPECT_EQ(set(kOn, 0x010080), 0);
    EXPECT_EQ(levels({70, 71, 72}), "101");
    EXPECT_EQ(set(kOff, kRed), 0);
    EXPECT_EQ(levels({70, 71, 72}), "000");

    // The last argument is the whole period, half of it lit: 200 ms on and 200 ms off.
    EXPECT_EQ(set(kBlink, kGreen, 0, 400), 0);
    sleep(2s);
    EXPECT_TRUE(staysFor(71, true, 200ms, 25ms));
    EXPECT_TRUE(staysFor(71, false, 200ms, 25ms));

    EXPECT_GT(writeProc("ledex", "0 0 ff\n"), 0);
    // Too long a line is logged and dropped, though the write reports success; if taken, its state
    // 1 would turn the blue pin off.
    EXPECT_GT(writeProc("ledex", "0 1 0" + std::string(30, ' ')), 0);
    EXPECT_TRUE(board.logged("The count is larger than the buff length! "));
    sleep(1s);
    EXPECT_EQ(levels({70, 71, 72}), "001");
}

TEST_F(LedEx, ASequenceTakesTheColoursPinsInTurnAndFlickersOnOneType)
{
    fit({onPins()});
    EXPECT_EQ(set(kSequence, kRed | kGreen, 600), 0);
    sleep(1100ms);
    EXPECT_THAT(litOrder(), testing::StartsWith("grgr"));
    board.unload();

    // The histories outlast the unload, and the first sequence would otherwise open the order read
    // below.
    for (const u32 pin : {70, 71, 72})
        board.pin(pin).clearHistory();
    fit({onPins().put(2, le16(0x210))});
    EXPECT_EQ(set(kSequence, kRed | kBlue, 600), 0);
    sleep(3s);
    EXPECT_THAT(litOrder(), testing::StartsWith("rrbbbr"));
}

TEST_F(LedEx, APwmLedIsDimmedBlinksByItsOwnTimesAndCanBeStopped)
{
    fit({onPwm().put(304, words({100, 300}))});
    duties();
    // The last argument is a percentage here: 35 gives 3500, and 101 is cut to 100 %.
    EXPECT_EQ(set(kOn, 0, 0, 35), 0);
    EXPECT_EQ(set(kOn, 0, 0, 101), 0);
    EXPECT_THAT(duties(), ElementsAre(3500, 10000));

    // The entry's own 100 and 300 ms win over the 5000 of the request. Just four changes in 1 s
    // mean that the first comes more than 200 ms after the request, as a fifth is due 800 ms after
    // the first.
    EXPECT_EQ(set(kBlink, 0, 0, 5000), 0);
    sleep(1s);
    std::vector<Time> times;
    EXPECT_THAT(duties(&times), ElementsAre(8000, 0, 8000, 0));
    EXPECT_TRUE(near(times.at(1) - times.at(0), 100ms, 20ms));
    EXPECT_TRUE(near(times.at(2) - times.at(1), 300ms, 40ms));

    EXPECT_EQ(set(kOff), 0);
    duties();
    sleep(1s);
    EXPECT_THAT(duties(), ElementsAre());
}

TEST_F(LedEx, PinsWithAPwmFadeAndBreathe)
{
    fit({onPinsAndPwm()});
    duties();
    // A fade moves in steps of 100 ms, so 99 ms has no step and the channel is left alone.
    EXPECT_EQ(set(kOn, kBlue, 99), 0);
    EXPECT_THAT(duties(), ElementsAre());

    const Time start = now();
    EXPECT_EQ(set(kOn, kGreen, 400), 0);
    EXPECT_TRUE(near(now() - start, 400ms, 45ms));
    EXPECT_EQ(set(kOn, kGreen, 400), 0);
    // 400 ms make four steps of 2500, and the request returns only when the last is done. The
    // repeat finds the LED fully lit and sets 10000 at once.
    EXPECT_THAT(duties(), ElementsAre(2500, 5000, 7500, 10000, 10000));
    EXPECT_EQ(levels({70, 71, 72}), "010");

    // Breathing goes down and up again within the period: 800 ms are eight steps of 100 ms, four
    // of them down to 0. It starts from the full light left by the fade.
    EXPECT_EQ(set(kBlink, kGreen, 0, 800), 0);
    sleep(1200ms);
    std::vector<Time> times;
    std::vector<u32> breath = duties(&times);
    breath.resize(9);
    EXPECT_THAT(breath, ElementsAre(7500, 5000, 2500, 0, 2500, 5000, 7500, 10000, 7500));
    EXPECT_TRUE(near(times.at(8) - times.at(0), 800ms, 90ms));
}

TEST_F(LedEx, AnActiveLowChannelLightsItsLedWhileThePinIsLow)
{
    fit({onPwm().put(40, le32(0)).put(304, words({100, 300}))});
    EXPECT_EQ(board.pwm(kChannel).state().highShare(), 10000U) << "it starts off";
    highShares();
    EXPECT_EQ(set(kOn, 0, 0, 35), 0);
    EXPECT_EQ(set(kOff), 0);
    EXPECT_THAT(highShares(), ElementsAre(6500, 10000));
    EXPECT_EQ(set(kBlink), 0);
    sleep(1s);
    std::vector<u32> blink = highShares();
    blink.resize(4);
    EXPECT_THAT(blink, ElementsAre(2000, 10000, 2000, 10000));
    board.unload();

    fit({onPinsAndPwm().put(152, le32(0))});
    EXPECT_EQ(board.pwm(kChannel).state().highShare(), 10000U);
    highShares();
    EXPECT_EQ(set(kBlink, kGreen, 0, 800), 0);
    sleep(1s);
    std::vector<u32> breath = highShares();
    breath.resize(8);
    // This LED starts dark, so the breath rises first: 7500 high is 25 % lit and 0 is full light.
    EXPECT_THAT(breath, ElementsAre(7500, 5000, 2500, 0, 2500, 5000, 7500, 10000));
}

TEST_F(LedEx, RefusesWhatCannotBeShown)
{
    board.attach<LedChannels>(kLedBus, kAddress);
    // These entries start, but the state asked of them fails: no pins to take in turn, a breath of
    // 199 ms that is under two steps of 100 ms, a rotation of no steps, and a rotation over an
    // empty map.
    const std::pair<Bytes, State> cases[] = {
        {onPins().put(28, le16(0)), kSequence},
        {onPinsAndPwm(), kBlink},
        {onChannels("00 01", 0), kRotate},
        {onChannels("", 4), kRotate},
    };
    for (const auto &[led, state] : cases) {
        fit({led});
        EXPECT_EQ(set(state, kRed, 0, 199), -1) << state;
        EXPECT_EQ(request(20, {1, kOn}), -1);
        board.unload();
    }
    // One bad entry fails the start of all. A mixture of four pins, channel 0x12 = 18 of a chip
    // whose channels are 0 to 17, or pins already claimed by the second entry each undo the two
    // good ones.
    for (const Bytes &led : {mixture(4), onChannels("00 12"), onPins()}) {
        fit({onPwm(), onPins(), led});
        EXPECT_EQ(set(kOn), -1);
        EXPECT_FALSE(board.pin(70).isClaimed() || board.pwm(kChannel).isClaimed());
        board.unload();
    }
}

TEST_F(LedEx, AResetDarkensAllForASecondAndBringsBackTheInitialStates)
{
    const Bytes withoutInitialState = entry(1).put(0, le16(1)).put(28, le16(1) + le16(73)).put(68, le32(kRed));
    fit({onPins().put(288, words({kOn, kBlue})), Bytes(withoutInitialState).put(140, le16(1))});
    EXPECT_TRUE(board.logged("ledNum=0 not config ledInitState"));
    EXPECT_EQ(request(20, {1, kOn, kRed}), 0);
    EXPECT_EQ(levels({72, 73}), "11");

    // The request returns only after the dark second, so the levels can be read at once: LED 0 is
    // back to its blue, and LED 1, lit by a request, is dark again.
    EXPECT_EQ(request(26, {}), 0);

    EXPECT_EQ(levels({72, 73}), "10");
    EXPECT_TRUE(near(board.pin(72).pulses(false).back(), 1s));
}

TEST_F(LedEx, TheMicrocontrollerGetsFramesAndItsLastOneAgainAfterARestart)
{
    auto &chip = board.attach<St5308>(kLedBus, kAddress);
    fit({onI2cChip(5)});
    EXPECT_EQ(set(kRotate, kBlue, 0x102, 0x304), 0);
    EXPECT_EQ(set(kBlink, 0x00FF80, 3, 500), 0);
    // The second byte is the length, 11, and the last the low byte of the sum of the others, here
    // 0x2EC. A blink sends its second time in two bytes, 500 = 0x01F4, and its first in one; a
    // rotation swaps them and keeps only the 04 of 0x304.
    const Bytes blink = hex("66 0b 02 02 00 ff 80 01 f4 03 ec");
    EXPECT_THAT(chip.requests,
                ElementsAre(hex("66 0b 02 03 ff 00 00 00 00 00 75"), hex("66 0b 02 01 00 00 00 00 00 00 74"),
                            hex("66 0b 02 03 00 00 ff 01 02 04 7c"), blink));

    chip.acknowledges = false;
    EXPECT_EQ(set(kOn, kRed), -1);
    EXPECT_TRUE(board.logged("Get the status is fail!"));
    // The red frame was not acknowledged, so the blink is still the last good one and is what the
    // restarted chip gets.
    chip.acknowledges = chip.restarted = true;
    chip.requests.clear();
    sleep(6s);
    EXPECT_TRUE(board.logged("ST5308 reboot is success, Reset status!"));
    EXPECT_THAT(chip.requests, ElementsAre(blink));

    // Six free bytes are too few for a frame of 11, so nothing more is sent.
    chip.freeSpace = 6;
    sleep(6s);
    EXPECT_EQ(set(kOff), -1);
    EXPECT_TRUE(board.logged("The data len is too large!"));
    EXPECT_EQ(chip.requests.size(), 1U);
}

TEST_F(LedEx, ASilentMicrocontrollerIsGivenUpButStillSentRequests)
{
    auto &chip = board.attach<St5308>(kLedBus, kAddress);
    fit({onI2cChip(5)});
    chip.port().failAll();
    EXPECT_TRUE(board.waitForLog("ST5308 is Die!", 20s));
    EXPECT_EQ(board.logCount("Fail to read"), 3U);

    chip.port().heal();
    EXPECT_EQ(set(kOn, kRed), 0);
    EXPECT_EQ(chip.requests.back(), hex("66 0b 02 00 ff 00 00 00 00 00 72"));
}

TEST_F(LedEx, ChannelsGetTheirProductsBrightnessAndFollowTheMap)
{
    auto &chip = board.attach<LedChannels>(kLedBus, kAddress);
    // The configured brightness 0x44 holds in full just for the first product; the second replaces
    // it for all 18 channels and the third for the last six.
    const std::pair<const char *, Bytes> products[] = {
        {"RigBoard", Bytes(18, 0x44)},
        {"Wemt", hex("230f 230f 230f 230f 230f 230f 230f 230f 230f")},
        {"Zorp", Bytes(12, 0x44) + hex("00 00 00 ff ff ff")},
    };
    for (const auto &[product, brightness] : products) {
        board.hwid.product = product;
        board.configure(zel::ModuleId::LedEx, onChannels("11 07 f1 f3"));
        board.load();
        EXPECT_EQ(set(kOn, kBlue), 0);
        // Bits 17 and 7 of 0x20088 are the map's first two bytes, 0x11 and 07.
        EXPECT_EQ(chip.updates.back().lit, 0x20088U) << product;
        EXPECT_EQ(set(kOff, kRed), 0);
        EXPECT_EQ(chip.updates.back().lit, 0x00004U) << product;
        EXPECT_EQ(chip.regs.slice(1, 18), brightness) << product;
        board.unload();
    }
}

TEST_F(LedEx, ChannelsRotateAGroupRoundTheMap)
{
    auto &chip = board.attach<LedChannels>(kLedBus, kAddress);
    fit({onChannels("04 05 06 07", 4, 2)});
    chip.updates.clear();
    EXPECT_EQ(set(kRotate, 0, 800), 0);
    sleep(1200ms);

    const Lock lock;
    std::vector<u32> lit;
    for (size_t i = 0; i < 6; ++i)
        lit.push_back(chip.updates.at(i).lit);
    // Two neighbours in the map shine at a time and the pair wraps at its end: channels 4 and 5
    // are 0x30, and 7 with 4 is 0x90. The first update is all dark, so a whole round runs from
    // update 1 to update 5.
    EXPECT_THAT(lit, ElementsAre(0x00, 0x30, 0x60, 0xC0, 0x90, 0x30));
    EXPECT_TRUE(near(chip.updates[5].time - chip.updates[1].time, 800ms, 90ms));
}

TEST_F(LedEx, AMixtureLightsEachPinForItsShareAndRemembersItsColour)
{
    fit({mixture(3)});
    // Colour 0 stands for the one shown last, so both rounds expect the same. Of 16 steps of 100
    // us, red 0x80 = 128 of 256 takes 8, or 800 us, and green 0xC0 = 192 takes 12, or 1200 us. The
    // period has 17 steps: 800 + 900 us.
    for (const u32 colour : {0x80C000, 0}) {
        EXPECT_EQ(set(kOn, colour), 0);
        sleep(10ms);
        EXPECT_TRUE(staysFor(70, true, 800us, 50us));
        EXPECT_TRUE(staysFor(70, false, 900us, 50us));
        EXPECT_TRUE(staysFor(71, true, 1200us, 50us));
        EXPECT_FALSE(board.pin(72).level());

        EXPECT_EQ(set(kOff), 0);
        sleep(5ms);
        EXPECT_EQ(levels({70, 71, 72}), "000");
        board.pin(70).clearHistory();
    }
}

// A PWM channel that cannot be had fails the start.
TEST_F(LedEx, AFailedPwmClaimFailsTheStartAndKeepsNothing)
{
    board.pwm(kChannel).failClaim();
    fit({onPinsAndPwm()});
    EXPECT_TRUE(board.logged("LED_pwmCreate is fail!"));
    EXPECT_FALSE(board.pin(70).isClaimed());
    board.unload();
    board.pwm(kChannel).failClaim(false);
}

}  // namespace
}  // namespace rig
