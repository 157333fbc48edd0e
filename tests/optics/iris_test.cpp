// The iris class: its devices, its commands, and the entries whose kind is found out at run time.
#include <vem.h>

#include "tests/core/video_fixture.h"
#include "tests/optics/iris_fixture.h"

using namespace rig;

namespace {

// Loads lists of iris entries and checks which become usable, how commands and the proc file
// select them, and how entries of unknown kind are settled. Types 6 and 512 are replaced once the
// kind is known, the first by a probe of three pins during the load, the second by a call of
// ZEL_irisHallDcInit. record() then reads the resulting entry back, and caps() shows what the
// finding changed in the video input's block that giveCaps() wrote before the load.
class Iris : public IrisTest {
protected:
    static constexpr u32 kA = 32, kB = 33, kC = 34;

    // Words 6 to 11 are for a P iris, 12 to 14 for the PWM and 15 to 16 for the DAC; those of the
    // kind found move up to word 2. For a DC iris, dcDrive 0 picks the PWM and 1 the DAC. The 99
    // and the noise must not turn up in the result.
    static Bytes probedEntry(u16 dcDrive)
    {
        return entry({6, 0, kA, kB, kC, 99, 11, 12, 13, 14, 15, 16, 1, 0, 1, 0, 0x00030002, dcDrive})
            .put(72, noise(88));
    }

    static Bytes undecidedEntry() { return noise(160).put(0, le32(512)).put(48, words({1, 0, 1})); }

    static void giveCaps(u32 flags)
    {
        VideoInBlock block;
        block.caps = Bytes(128).put(31, hex("05")).put(72, le32(flags));
        writeFile(kVideoInFile, block.bytes());
    }

    // The flags, and byte 31.
    std::pair<u32, u32> caps()
    {
        Address block = 0;
        EXPECT_EQ(board.call("ZEL_vinGetVinCapsCfg", out(block), 0), 0);
        return {peek<u32>(block + 72), peek<u8>(block + 31)};
    }

    Bytes record() { return device->query(kGetCfg, Bytes(160, 0xEE)); }
};

// Bad entries count towards the six and keep their index, so the entry for PWM channel 1 is number
// 4. Index 0, in use before any select, is a bad one here, so adjusting fails at first.
TEST_F(Iris, SkipsBadEntriesAndKeepsTheIndexesOfTheOthers)
{
    open(entry({513, 2}) + pwmEntry(0) + entry({0, 12}) + entry({1, 9}) + pwmEntry(1) + entry({1, 4}));
    EXPECT_TRUE(board.logged("iris2 irisType 0 12 too large !"));
    EXPECT_TRUE(board.logged("iris OpOpen is null!"));
    EXPECT_EQ(get(kGetCount), 6u);
    EXPECT_EQ(get(kGetType), 0u);
    EXPECT_EQ(device->send(kGetDevType, 0u), -1);
    EXPECT_EQ(adjustDc(0), -1);
    EXPECT_EQ(writeProc("zelIris", "d 0"), -1);

    EXPECT_EQ(device->ioctl(kSelect, 4), 0);
    // A refused index must leave 4 selected, which the adjustment below relies on.
    for (const u32 index : {3, 6})
        EXPECT_EQ(device->ioctl(kSelect, index), -1);
    EXPECT_EQ(adjustDc(0), 0);
    EXPECT_EQ(duty(1), 4980u);
    EXPECT_EQ(duty(0), 0u);
    EXPECT_EQ(record(), pwmEntry(1));

    // This one is valid, but somebody else moves it.
    EXPECT_EQ(device->ioctl(kSelect, 5), 0);
    EXPECT_EQ(get(kGetDevType), 4u);
    EXPECT_EQ(request(kAdjustHall, 1), -1);

    load(entry({0, 3}));
    EXPECT_TRUE(board.logged("no Iris dev found "));
    EXPECT_FALSE(Device::exists("zelIris"));
}

TEST_F(Iris, CommandsForAnotherKindDoNothingAndBadPointersFail)
{
    open(pwmEntry(0));
    for (const u32 command : {kAdjustHall, kSetType, 0xC0044907})
        EXPECT_EQ(request(command, 5), 0);
    EXPECT_TRUE(board.logged("Do not support set iris type."));
    for (const u32 command : {kGetType, kAdjustDc, kGetDevType, kGetCount, kGetCfg})
        EXPECT_EQ(device->ioctl(command, kWildPointer), -1);
    EXPECT_EQ(board.logCount("Mem copy failed !"), 5u);
    EXPECT_EQ(duty(), 0u);
}

TEST_F(Iris, ProcCommandsClampTheirValuesAndReportFailures)
{
    load(pwmEntry(0) + pwmEntry(1) + entry({0, 3}));
    // Each row starts from what the rows before left. The duties work back through (127 - value) *
    // 10'000 / 255: -300 was clamped to -127, which gives 9960, and 20000 arrived as 16, which
    // gives 4352. The refused selections leave entry 1 in use, so the last row moves the second
    // duty.
    const struct {
        std::string line;
        bool accepted;
        u32 duty0, duty1;
    } kCases[] = {
        {"d -300\n", true, 9960, 0}, {"D27", true, 3921, 0},     {"p 20000", true, 4352, 0}, {"d", false, 4352, 0},
        {"f 1", true, 4352, 0},      {"h 1 2 3", true, 4352, 0}, {"?", true, 4352, 0},       {"s 0", true, 4352, 0},
        {"s 1", true, 4352, 0},      {"s 2", false, 4352, 0},    {"s 3", false, 4352, 0},    {"p -5", true, 4352, 4980},
    };
    for (const auto &test : kCases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(writeProc("zelIris", test.line), test.accepted ? int(test.line.size()) : -1);
        EXPECT_EQ(duty(0), test.duty0);
        EXPECT_EQ(duty(1), test.duty1);
    }
    EXPECT_EQ(board.logCount("IRIS DEV ID is invalid"), 2u);
    EXPECT_EQ(readProc("zelIris"), "");

    board.pwm(1).failChanges();
    EXPECT_EQ(writeProc("zelIris", "d 1"), -1);
    EXPECT_TRUE(board.logged("iris OpAdjust failed!"));
}

// With the third pin not driven high, the probe settles on a P iris. That adds flag 0x20 and
// clears byte 31 of the capabilities.
TEST_F(Iris, TheProbeFindsAPIrisAndTellsTheVideoInput)
{
    giveCaps(0x101);
    open(probedEntry(0));
    EXPECT_EQ(record(), entry({4, 4, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(caps(), std::pair(0x121u, 0u));
    EXPECT_TRUE(waited(board.pin(kA).pulses(true).at(0), 51ms));
    EXPECT_EQ(board.pin(kA).driveStrength(), 15u);
    EXPECT_TRUE(board.pin(kB).isClaimed() && !board.pin(kB).level());
}

TEST_F(Iris, TheProbeGoesOnWhenItsPinsDriveCannotBeSet)
{
    giveCaps(0x101);
    // Has to come before the failure is armed, because this call sets the pin's drive too.
    ASSERT_EQ(board.call("VEM_gpioSetAttribute", kA, in(VEM_GpioAttribute{3, {}})), 0);
    board.soc.fail(Soc::Op::PinDrive, 1);
    open(probedEntry(0));
    EXPECT_TRUE(board.logged("Fail to set gpio drive cap"));
    EXPECT_EQ(record(), entry({4, 4, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(board.pin(kA).driveStrength(), 3u) << "as it was before the probe";
    EXPECT_TRUE(waited(board.pin(kA).pulses(true).at(0), 51ms));
}

// A high third pin means a DC iris, and the probe then leaves the capabilities as they were.
TEST_F(Iris, TheProbeGivesADcIrisItsDrive)
{
    giveCaps(0x20);
    configureDac();
    board.pin(kC).drive(true);
    open(probedEntry(0));
    EXPECT_EQ(record(), pwmEntry(1));
    EXPECT_TRUE(board.pwm(1).state().enabled);
    EXPECT_TRUE(board.pin(kB).level());
    EXPECT_EQ(caps(), std::pair(0x20u, 5u));

    open(probedEntry(1));
    EXPECT_EQ(record(), entry({0, 1, 0, 0x00030002}));
    // The word 0x00030002 holds drive channel 2 and reference channel 3, which go out mirrored as
    // 04 and 0c.
    EXPECT_EQ(board.spi(0, 0).trace(), "0c 7f | 04 00");

    board.pin(kC).failClaim();
    open(probedEntry(0) + pwmEntry(0));
    EXPECT_TRUE(board.logged("Fail to request gpio[34]"));
    EXPECT_FALSE(board.pin(kA).isClaimed());
}

TEST_F(Iris, LensChipsAreResetBeforeTheProbe)
{
    const auto spi = [](u32 bus, u32 select) { return Bytes(44).put(0, words({bus, select, 8, 1'000'000})); };
    const auto chip = [&](u32 bus, u32 select) { return words({4, 0}) + spi(bus, select) + Bytes(36); };
    const auto loadMotor = [&](u32 count, const Bytes &chips) {
        const Bytes motor = Bytes(472).put(368, le32(4) + spi(0, 1)) + le32(count) + chips + Bytes(32);
        board.configureSection(zel::ModuleId::Motor, 1, 508, motor);
        load(probedEntry(0));
    };

    loadMotor(0, {});
    EXPECT_EQ(board.spi(0, 1).trace(), "00 ec");
    EXPECT_LT(board.spi(0, 1).transfers().at(0).time, board.pin(kA).history().at(0).time);

    // Only six are looked at, and the single chip no longer counts.
    loadMotor(7, chip(9, 0) + words({3, 0}) + chip(0, 2) + chip(0, 2) + chip(0, 2) + chip(0, 2) + chip(0, 3));
    EXPECT_TRUE(board.logged("bu24036 spi init fail!"));
    EXPECT_TRUE(board.logged("Chip type [3] not avaliable!"));
    EXPECT_EQ(board.spi(0, 2).count(), 4u);
    // The one transfer is left from the first load, so neither the single chip nor the seventh in
    // the list was reset this time.
    EXPECT_EQ(board.spi(0, 1).count() + board.spi(0, 3).count(), 1u);
}

// Argument 0 settles on a DC iris and clears flag 0x20. Argument 1 settles on a P iris, sets the
// flag, clears byte 31 and keeps 14 bytes of the entry from offset 8. The device appears after the
// first call that succeeds; a second call fails.
TEST_F(Iris, AnUndecidedIrisWaitsForAnotherModulesFinding)
{
    giveCaps(0x21);
    load(undecidedEntry());
    EXPECT_EQ(board.call("ZEL_irisHallDcInit", 2), -1);
    EXPECT_FALSE(Device::exists("zelIris"));
    EXPECT_EQ(board.call("ZEL_irisHallDcInit", 0), 0);
    device.emplace("zelIris");
    EXPECT_EQ(board.call("ZEL_irisHallDcInit", 1), -1);
    EXPECT_EQ(record(), pwmEntry(1));
    EXPECT_EQ(adjustDc(0), 0);
    EXPECT_EQ(caps(), std::pair(0x01u, 5u));

    giveCaps(0);
    load(undecidedEntry());
    EXPECT_EQ(board.call("ZEL_irisHallDcInit", 1), 0);
    device.emplace("zelIris");
    EXPECT_EQ(record(), entry({1, 4}).put(8, undecidedEntry().slice(8, 14)));
    EXPECT_EQ(adjustDc(0), -1);
    EXPECT_EQ(caps(), std::pair(0x20u, 0u));
}

// Channel 0 is already released when the load returns, and the later finding brings neither entry
// back.
TEST_F(Iris, AnUndecidedEntryClosesThoseBeforeIt)
{
    load(pwmEntry(0) + undecidedEntry());
    EXPECT_FALSE(board.pwm(0).isClaimed());
    EXPECT_EQ(board.call("ZEL_irisHallDcInit", 0), -1);
    EXPECT_FALSE(Device::exists("zelIris") || board.pwm(1).isClaimed());
}

}  // namespace
