// The face board, the hardware version, the pins that go by purpose, the two maps and the platform adapter.
#include "tests/core/misc_fixture.h"

using namespace rig;
using zel::ModuleId;

namespace {

using BoardInfo = MiscTest;

TEST_F(BoardInfo, TheFaceBoardTakesItsAlarmCountsFromTheProductOnlyInModeZero)
{
    // In record mode 0 the alarm mode picks the two count bytes, and the unknown mode 7 leaves
    // them alone. Record mode 1 keeps 55 66 even for alarm mode 4, which would otherwise give 07
    // 02.
    const struct {
        u32 recordMode;
        u32 alarmMode;
        const char *counts;
    } cases[] = {{0, 4, "07 02"}, {0, 8, "02 02"}, {0, 7, "55 66"}, {1, 4, "55 66"}};
    for (const auto &[recordMode, alarmMode, counts] : cases) {
        // The mode fills the first four bytes and the counts the next two; the noise after them
        // shows that the rest passes through unchanged.
        Bytes record = noise(36).put(0, le32(recordMode) + hex("55 66"));
        board.hwid[Hwid::AlarmMode] = alarmMode;
        board.configure(ModuleId::FaceBoard, record);
        board.configure(ModuleId::FaceBoardExt, noise(96));
        board.clearLog();
        load();

        Address stored = 0;
        board.call("ZEL_cfgGet", 21, out(stored));
        EXPECT_EQ(ask(6, 36), record.put(4, hex(counts)));
        // put() has changed record itself in the line above, so this expects the new counts in the
        // store as well: the driver writes them into the stored record.
        EXPECT_EQ(peek(stored, 36), record);
        EXPECT_EQ(board.logCount("unkown ALARM_MODE"), alarmMode == 7);
        // The extension record was configured with noise, yet the answer is zeros.
        EXPECT_EQ(ask(70, 96), Bytes(96));
        // Adds two results, each expected to be -1; other sums in this file work the same way.
        EXPECT_EQ(sendWild(6) + sendWild(70), -2);
        misc.reset();
        board.unload();
    }
}

// A count, then eight entries of 36 bytes, each beginning with its pin; the entry for bit n names
// pin 48 + n.
Bytes straps(u32 count)
{
    Bytes record = Bytes(312).put(0, le32(count));
    for (u16 bit = 0; bit < 8; ++bit)
        record.put(4 + 36 * bit, le16(0x1000 | (48 + bit)));
    return record;
}

TEST_F(BoardInfo, TheVersionOfAListedProductIsReadFromUpToFiveStraps)
{
    board.hwid.product = "Gorpa-S";  // the beginning of a row
    // Sets bits 0, 2, 4 and 5. Pin 53 is high to show the limit: a sixth strap would add 32.
    for (const u32 pin : {48, 50, 52, 53})
        board.pin(pin).drive(true);
    loadBare();

    // A count of 2 sees bit 0 alone, 1; 4 adds bit 2, 5; both larger counts stop at five straps, 1
    // + 4 + 16 = 21.
    for (const auto &[count, version] : {std::pair{0u, 0u}, {2, 1}, {4, 5}, {0xFFFF, 21}, {0x10005, 21}}) {
        restartWith({{119, straps(count)}});
        EXPECT_EQ(ask(79, 32), le32(version) + Bytes(28)) << count;
    }
    board.pin(50).failLevel();
    EXPECT_EQ(ask(79, 32), Bytes());
    // The pin must be given back on the failing path too.
    EXPECT_FALSE(board.pin(50).isClaimed());
    board.pin(49).failClaim();
    EXPECT_EQ(ask(79, 32), Bytes());
    EXPECT_TRUE(board.logged("get Gpio 49 failed!"));
}

TEST_F(BoardInfo, AnyOtherProductHasVersionThreeAndItsPinsAreLeftAlone)
{
    // Touching this pin would make the request fail as in the test before, so an answer of 3 shows
    // that the straps were not read.
    board.pin(48).failClaim();
    loadBare();
    restartWith({{119, straps(5)}});
    EXPECT_EQ(ask(79, 32), le32(3) + Bytes(28));
}

// Word 0 is the type; word 1 holds the pin in its low half and the active level in its high half.
// The other 32 words stay zero.
std::vector<std::array<u32, 34>> typedPins(std::initializer_list<std::array<u32, 3>> pins)
{
    std::vector<std::array<u32, 34>> record;
    for (const auto &[type, gpio, activeLevel] : pins)
        record.push_back({type, activeLevel << 16 | gpio});
    return record;
}

TEST_F(BoardInfo, PinsAreReadAndDrivenByTheirPurpose)
{
    board.configure(ModuleId::GpioState, typedPins({{1, 48, 0},
                                                    {0, 0x3000 | 49, 0},
                                                    {1, 50, 1},
                                                    {6, 51, 1},
                                                    {0, 52, 1},
                                                    {2, 53, 0},
                                                    {3, 54, 0},
                                                    {0, 0xFFFF, 0},
                                                    {1, 55, 1}}));
    load();
    // With the pins low, request 57 gives 1 because the first pin of type 0, pin 49, is active at
    // 0. Requests 71 and 85 report types 1 and 6.
    EXPECT_EQ(ask(57, 4) + ask(71, 4) + ask(85, 4), words({1, 0, 0}));
    for (const u32 pin : {48, 49, 50, 51, 52, 55})
        board.pin(pin).drive(true);
    // Request 71 sets a bit by position in the record, from the plain level: entries 0 and 2 give
    // 1 + 4 = 5. Pin 55 is high as well but adds nothing, since the entry with 0xFFFF before it
    // ends the list.
    EXPECT_EQ(ask(57, 4) + ask(71, 4) + ask(85, 4), words({0, 5, 1}));

    EXPECT_EQ(send(72, le32(1)).result, 0);
    // Pin 53 has active level 0, yet a 1 drives it high: this request sets the plain level.
    EXPECT_TRUE(board.pin(53).isOutput() && board.pin(53).level());

    // The loudest volume: a long low, then four rising edges.
    const Pin volume = board.pin(54);
    EXPECT_EQ(volume.levels(), "01010101");
    EXPECT_GE(volume.pulses(false).front(), 1ms);
    EXPECT_TRUE(waited(volume.pulses(false).back(), 2us));
}

TEST_F(BoardInfo, OnlyTenPinsAreKeptAndOneThatIsHeldElsewhereStaysHeld)
{
    const Bytes asInput = words({1, 0, 0, 0});
    // Twelve entries in all, two more than are kept; 4000 is a number that cannot be set up.
    auto record = typedPins({{1, 48, 1}, {0, 4000, 1}});
    for (u32 pin = 50; pin < 60; ++pin) {
        record.push_back({1, pin});
        board.pin(pin).drive(true);
    }
    board.pin(48).drive(true);
    board.configure(ModuleId::GpioState, record);
    // Claims pin 48 before the driver loads, so the driver finds it in use.
    ASSERT_EQ(board.call("VEM_gpioGetPin", 48, in(asInput)), 0);
    load();

    EXPECT_TRUE(board.logged("gpio 48 has ben inited,but no problem !"));
    EXPECT_TRUE(board.logged("Fail to set gpio state."));
    // Bit 0 is pin 48, bit 1 stays clear for the entry that failed, and bits 2 to 9 are pins 50 to
    // 57. Pins 58 and 59 come after the tenth entry.
    EXPECT_EQ(ask(71, 4), le32(0x3FD));
    EXPECT_EQ(ask(57, 4) + ask(85, 4), Bytes());
    EXPECT_EQ(send(72, le32(1)).result, -1);

    misc.reset();
    board.unload();
    EXPECT_TRUE(board.logged("ZEL Driver Exit OK !"));
    // Still succeeds after the unload, so the driver did not release a pin that it had not claimed
    // itself.
    EXPECT_EQ(board.call("VEM_gpioPutPin", 48), 0);
}

TEST_F(BoardInfo, EachMapPublishesTheWholeEntriesOfItsRecord)
{
    loadBare();
    EXPECT_FALSE(Device::exists("zelChnMap") || Device::exists("zelCommMap"));
    restartWith({{94, noise(40, 94)}, {121, noise(40, 121)}});

    for (const auto &[name, base, id] : {std::tuple{"zelChnMap", 0xC0044300, 94}, {"zelCommMap", 0xC0045700, 121}}) {
        const Device map(name);
        // Entries are 16 bytes, so 40 bytes hold two, and the last 8 are left out.
        EXPECT_EQ(ask(map, base, 4), le32(2));
        EXPECT_EQ(ask(map, base + 1, 32), noise(40, id).slice(0, 32));
        EXPECT_EQ(ask(map, base + 2, 32), Bytes());
        EXPECT_EQ(map.ioctl(base, kWildPointer) + map.ioctl(base + 1, kWildPointer), -2);
    }
}

TEST_F(BoardInfo, TheChannelMapHasADefaultAndNeedsAVideoChannel)
{
    board.hwid[Hwid::Chip] = 31;
    board.load();
    EXPECT_EQ(board.callInternal("ZEL_chnMapInit"), 0);
    EXPECT_EQ(ask(Device("zelChnMap"), 0xC0044301, 16), Bytes(16).put(2, hex("1f 00 02")));
    // Undoes the init called by hand, so that the check below sees what the reload does.
    board.callInternal("ZEL_chnMapExit");

    board.hwid[Hwid::VideoChannels] = 0;
    // With a record present, the lack of a device can come only from the zero video channels.
    board.configure(ModuleId::ChnMap, noise(16));
    board.reload();
    EXPECT_FALSE(Device::exists("zelChnMap"));
    EXPECT_TRUE(board.logged("No video channel for chnMap !"));
}

TEST_F(BoardInfo, TheAdapterSetsUpAPinOnlyForTheListedProductsOfOneChip)
{
    // Product, line and chip must all fit: changing the line in the second row or the chip in the
    // fourth leaves the pin alone.
    const struct {
        const char *product;
        u32 line;
        u32 chip;
        std::optional<u32> pin;
    } cases[] = {
        {"Sample-OMU-In", Hwid::Omu, 31, 76},  {"Sample-OMU-In", Hwid::Elu, 31, {}},
        {"Sample-ELU-In", Hwid::Elu, 31, 76},  {"Sample-ELU-Low", Hwid::Elu, 30, {}},
        {"Sample-ELU-Low", Hwid::Elu, 31, 11},
    };
    // High beforehand, so that the low level after the loop shows that the adapter drove it.
    board.pin(11).drive(true);
    for (const auto &[product, line, chip, pin] : cases) {
        board.hwid.product = product;
        board.hwid[Hwid::Line] = line;
        board.hwid[Hwid::Chip] = chip;
        board.load();
        // An empty optional equals no number, so for those rows neither pin may be claimed.
        EXPECT_EQ(board.pin(76).isClaimed(), pin == 76) << product;
        EXPECT_EQ(board.pin(11).isClaimed(), pin == 11) << product;
        board.unload();
    }
    EXPECT_FALSE(board.pin(76).isOutput());
    EXPECT_TRUE(board.pin(11).isOutput() && !board.pin(11).level());

    // High again, so that a failed claim can be seen to leave the level untouched.
    board.call("VEM_gpioSetLevel", 11, 1);
    board.pin(11).failClaim();
    board.load();
    EXPECT_TRUE(board.logged("(ZEL_eluHi3519Adapter|"));
    EXPECT_TRUE(board.pin(11).level());
}

}  // namespace
