// Indicator LEDs and flash lights.
#include <zel/led.h>

#include "tests/board/panel_fixture.h"
#include "tests/mcu/access_fixture.h"

namespace rig {
namespace {

// Drives indicator LEDs and flash lights by request and checks the board's pins, PWM channels and
// log. Tests build raw 152-byte entries with led() or light(), adjust single fields with put(),
// load them with fit() and then send requests with set(). An entry without pins is a flash light
// and takes its lamp from the records of fitLamps(), which therefore has to run before fit().
// LedOnMcu puts the LED behind a microcontroller, where the evidence is the frames heard instead
// of pin levels.
class Led : public PanelTest {
protected:
    static constexpr u32 kAll = 0x2FF, kAllOff = 0xFFFFFFFF;

    static Bytes led(u16 type, u16 pin, u16 pin2 = kNoPin, u16 level = 0)
    {
        // Tests overwrite two of these fields: the 1 at offset 8 makes the entry claim its pins,
        // and the number at offset 10 ties entries to one LED. By default that number is the type,
        // so LEDs of different types stay separate.
        return Bytes(152).put(0, le16(pin) + le16(pin2) + le16(type) + le16(level) + le16(1) + le16(type));
    }
    static Bytes light(u16 type) { return led(type, kNoPin); }
    static int set(u32 type, u32 state, u32 onMs = 0, u32 offMs = 0) { return request(0, {type, state, onMs, offMs}); }

    void fit(const Frames &leds) { start(zel::ModuleId::Led, leds); }

    // On channels 2 to 5. The second is no flash light, and the last is active low.
    void fitLamps()
    {
        const auto lamp = [](u32 channel, u32 level) { return Bytes(320).put(0, words({0, channel, 0, level})); };
        // Entries name a lamp by its slot, the index of its record here: slots 0 to 3 are channels
        // 2 to 5.
        board.configureSection(zel::ModuleId::SmartIr, 5, 320,
                               lamp(2, 1) + lamp(3, 1).put(196, le32(2)) + lamp(4, 1) + lamp(5, 0) +
                                   Bytes(320).put(0, le32(255)));
    }

    // The share of each period for which the channel's pin is high.
    u32 high(u32 channel) { return board.pwm(channel).state().highShare(); }
};

TEST_F(Led, ShowsEachStateOnOneOrTwoPinsOfEitherLevel)
{
    fit({led(1, 0x1000 | 60), led(2, 61, kNoPin, 1).put(16, le32(1)), led(3, 62, 63), led(4, 64, 65, 1)});
    EXPECT_EQ(levels({60, 61}), "11") << "the first starts lit, the second dark";

    // On two pins state 1 lights the second, 2 both and 3 the first; an LED with one pin is lit in
    // all three. For state 1 pins 62 and 63 read 01, while the active low 64 and 65 read 10.
    for (const auto &[state, expected] : {std::pair{0U, "010011"}, {1, "100110"}, {2, "101100"}, {3, "101001"}}) {
        for (const u32 type : {1, 2, 3, 4})
            EXPECT_EQ(set(type, state), 0);
        EXPECT_EQ(levels({60, 61, 62, 63, 64, 65}), expected);
    }
    EXPECT_EQ(set(3, 4), 0);
    EXPECT_TRUE(board.logged("Invalid LED state"));
    EXPECT_EQ(set(99, 0), 0);
    EXPECT_EQ(levels({60, 61, 62, 63, 64, 65}), "101001");

    EXPECT_EQ(set(kAll, 2), 0);
    EXPECT_EQ(levels({60, 61, 62, 63, 64, 65}), "101100");
    EXPECT_EQ(set(kAllOff, 0), 0);
    EXPECT_EQ(set(kAll, 2), 0);
    // A pass of the blinking thread takes about 100 ms, so this is long enough to show any LED
    // that kAll could still light after kAllOff.
    sleep(150ms);
    EXPECT_EQ(levels({60, 61, 62, 63, 64, 65}), "010011");
}

TEST_F(Led, BlinksForItsTicksAndOneMoreWhateverStateCameBefore)
{
    fit({led(1, 60), led(2, 60).put(8, le16(0) + le16(1))});
    EXPECT_EQ(set(1, 3), 0);
    // Times are counted in whole passes of 100 ms plus one: 50 ms gives 0 + 1 passes, or 100 ms
    // lit, and 250 ms gives 2 + 1, or 300 ms dark.
    EXPECT_EQ(set(1, 1, 50, 250), 0);
    sleep(1s);
    EXPECT_EQ(set(2, 0), 0) << "another function of the same LED, which has to wait";
    sleep(1s);
    EXPECT_TRUE(staysFor(60, true, 100ms, 12ms));
    EXPECT_TRUE(staysFor(60, false, 300ms, 36ms));

    EXPECT_EQ(set(1, 0), 0);
    EXPECT_EQ(set(2, 1), 0);
    board.pin(60).clearHistory();
    sleep(1s);
    EXPECT_EQ(board.pin(60).levels() + levels({60}), "1");
}

// The request comes halfway between two passes of the thread, which the second LED marks by turning at each.
TEST_F(Led, ADarkLedThatStartsToBlinkIsLitAtOnceForAWholeOnPhase)
{
    fit({led(1, 60), led(2, 61)});
    EXPECT_EQ(set(1, 0), 0);
    // 50 ms rounds down to 0 passes plus one, so this LED turns at each pass.
    EXPECT_EQ(set(2, 1, 50, 50), 0);
    const size_t turns = board.pin(61).history().size();
    ASSERT_TRUE(waitUntil([&] { return board.pin(61).history().size() > turns; }, 1s));
    sleep(50ms);
    board.pin(60).clearHistory();
    EXPECT_EQ(set(1, 1, 50, 250), 0);
    EXPECT_EQ(levels({60}), "1") << "lit at once";
    sleep(1s);

    const std::vector<Duration> on = board.pin(60).pulses(true);
    ASSERT_GE(on.size(), 3U);
    const Duration pass = on.back();
    EXPECT_TRUE(staysFor(60, true, 100ms, 12ms));
    // Lit about 50 ms before the next pass, the first phase should last near 150 ms: the rest of
    // this pass and one whole one.
    EXPECT_GT(on.front(), pass) << "the pass under way counts for none of the on phase";
    EXPECT_LT(on.front(), 2 * pass);
}

TEST_F(Led, AFlashTypeWithAPinIsAnIndicator)
{
    // No smart IR record: a flash light would fail the start.
    fit({led(512, 60), led(525, kNoPin, 61)});
    EXPECT_EQ(levels({60, 61}), "10");

    for (const auto &[state, expected] : {std::pair{0U, "00"}, {1, "11"}, {3, "10"}}) {
        EXPECT_EQ(set(512, state), 0);
        EXPECT_EQ(set(525, state), 0);
        EXPECT_EQ(levels({60, 61}), expected) << state;
    }
}

TEST_F(Led, SettingAllRecordsTheStateOfEachFunction)
{
    // One active-low LED for two functions; the second only shares the first's claim.
    fit({led(1, 60, kNoPin, 1).put(10, le16(7)), led(2, 60, kNoPin, 1).put(8, le16(0) + le16(7))});
    // Had this only driven the pin, switching function 1 off would darken the LED; it stays lit
    // because function 2 was recorded as on too.
    EXPECT_EQ(set(kAll, 1), 0);
    EXPECT_EQ(levels({60}), "0");
    EXPECT_EQ(set(1, 0), 0);
    EXPECT_EQ(levels({60}), "0") << "the other function is still on";
    EXPECT_EQ(set(2, 0), 0);
    EXPECT_EQ(levels({60}), "1");
}

// Setting all goes past the flash lights, which have no pins, to the LEDs after them.
TEST_F(Led, SettingAllDrivesTheLedsAfterAFlashLight)
{
    fitLamps();
    fit({light(512).put(20, le16(34) + le16(60) + le16(2)), led(1, 60), light(525), led(2, 61, 62)});
    for (const auto &[state, expected] : {std::pair{0U, "000"}, {2, "111"}}) {
        EXPECT_EQ(set(kAll, state), 0);
        EXPECT_EQ(levels({60, 61, 62}), expected);
    }
    EXPECT_EQ(high(2), 0U);
}

TEST_F(Led, DimsAFlashLightWithinItsLimits)
{
    fitLamps();
    fit({light(512).put(20, le16(34) + le16(60) + le16(2)), light(525).put(24, le16(1))});

    // The percentage is spread over the limits 34 and 60 at offset 20: 50 gives 34 + 26 * 50 / 100
    // = 47 %, or 4700. Above 100 the upper limit holds, and 0 turns the lamp off instead of going
    // to 34 %.
    for (const auto &[percent, expected] : {std::pair{50U, 4700U}, {150, 6000}, {0, 0}}) {
        EXPECT_EQ(set(512, percent), 0);
        EXPECT_EQ(high(4), expected);
    }
    EXPECT_EQ(set(525, 50), -1) << "its slot is empty";
    EXPECT_FALSE(board.pwm(3).isClaimed());

    board.pwm(4).failChanges();
    EXPECT_EQ(set(512, 50), -1);
    EXPECT_TRUE(board.logged("Fail to LED_flashLightSetState duty 4700! PWM4."));
    board.pwm(4).failChanges(false);
}

TEST_F(Led, SwitchesFlashLightsByAMaskOverTheLampsOrOverItsOwnEntries)
{
    const auto multi = [](u16 slot) { return light(525).put(32, le16(1) + le16(slot)); };
    fitLamps();
    fit({led(45, 66).put(28, le32(2000)), multi(2), multi(0), multi(6)});

    // Bits count the usable lamps, skipping the record that is no flash light, so 0b101 means
    // channels 2 and 5. The two times give the duty: 100 / (100 + 300) = 25 %.
    EXPECT_EQ(set(45, 0b101, 100, 300), 0);
    EXPECT_THAT((std::array{high(2), high(4), high(5)}), testing::ElementsAre(2500, 0, 7500)) << "the last lit 25 %";
    EXPECT_EQ(board.pwm(2).state().hertz(), 2000U);

    board.pwm(5).clearHistory();
    // The sum of these times is 2^32 and would wrap to 0 in 32 bits; the duty still has to be one
    // half.
    EXPECT_EQ(set(45, 1, 0x80000000, 0x80000000), 0);
    EXPECT_EQ(high(2), 5000U);
    for (const PwmState &state : board.pwm(5).history())
        EXPECT_GE(state.highShare(), 7500U) << "on its way off the active low lamp never shines brighter";
    EXPECT_EQ(high(5), 10000U);

    // Bits now select the entries of type 525 in their order: bit 0 is slot 2 on channel 4, bit 1
    // is slot 0 on channel 2. The third entry fails the request, but the first two are still set.
    EXPECT_EQ(set(525, 0b01, 1, 0), -1) << "the third entry's slot is beyond the table";
    EXPECT_THAT((std::array{high(2), high(4)}), testing::ElementsAre(0, 10000));

    EXPECT_EQ(set(kAll, 1), 0);
    EXPECT_EQ(board.pin(66).levels(), "") << "a flash light's pin means nothing";
}

TEST_F(Led, AFailedStartKeepsNothingAndIgnoresRequests)
{
    // In the second case pin 60 is already taken by the first LED, so both it and pin 61 must be
    // given back.
    const std::pair<Frames, const char *> cases[] = {
        {{led(0xFFFF, 60)}, "dev has no led !"},
        {{led(1, 60), led(2, 61, 60)}, "Get gpio 60 faild !"},
        {{led(1, 60), light(45)}, "Get smartIr cfg failed!"},
    };
    for (const auto &[entries, error] : cases) {
        fit(entries);
        EXPECT_TRUE(board.logged(error));
        EXPECT_FALSE(board.pin(60).isClaimed() || board.pin(61).isClaimed()) << error;
        EXPECT_EQ(set(1, 1), 0);
        board.unload();
    }

    // The lamps' channels.
    fitLamps();
    board.pwm(2).failClaim();
    fit({led(1, 60), light(45)});
    EXPECT_TRUE(board.logged("Fail to init PWM2"));
    EXPECT_FALSE(board.pin(60).isClaimed());
    board.unload();
    board.pwm(2).failClaim(false);
}

// One LED behind the access-control microcontroller on SPI, whose frames the fault injection can fail.
class LedOnMcu : public AccessTest {
protected:
    static constexpr u16 kLed = 5, kLedType = 0x21;

    void SetUp() override
    {
        fitSpi();
        board.configure(zel::ModuleId::Led,
                        ZEL_LedCfg{.gpio = kLed, .type = kLedType, .ledId = kLed, .way = ZEL_LED_WAY_MCU});
        start();
    }

    static int blink(u32 onMs, u32 offMs)
    {
        return Device("zelMisc").send(command(0), Bytes(36).put(0, words({kLedType, 1, onMs, offMs})));
    }
};

TEST_F(LedOnMcu, ABlinkWhoseFirstLightingFailsLeavesTheLedAsItWas)
{
    const Bytes lit = AccessFirmware::frame(0x0b, hex("05 01"));
    board.failTransfer(1);
    EXPECT_EQ(blink(100, 100), -1);
    sleep(500ms);
    EXPECT_EQ(heard(), Frames{}) << "no blinking goes on behind the failure";

    EXPECT_EQ(blink(100, 100), 0);
    EXPECT_EQ(mcu->takeRequests(), Frames{lit}) << "lit by the request itself";
    sleep(500ms);
    EXPECT_FALSE(heard().empty()) << "and blinks";
}

}  // namespace
}  // namespace rig
