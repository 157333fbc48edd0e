// The NAU8822L driver, by the state in which it leaves the chip.
#include "tests/capture/audio_fixture.h"

namespace rig {
namespace {

// Loads the audio driver against a simulated NAU8822L on bus 0 and compares its registers, printed
// as three hex digits each, with expected values. A test fills in cfg first, because start() hands
// it to the driver at load, and then sends commands through the ACodec device or writes to the aud
// proc file. Faults are set on the chip as registers that cannot be written or read. Several tests
// overwrite registers between commands to show which ones a command touches, while the driver
// keeps its own memory of inputs and volumes.
class AudioNau8822l : public AudioTest {
protected:
    AudioNau8822l() : AudioTest(0x100, Nau8822l::kAddress) {}

    Nau8822l &chip = board.attach<Nau8822l>(0, Nau8822l::kAddress);
};

TEST_F(AudioNau8822l, StartsAsAMonoSlaveAndChangesOnlyItsDividers)
{
    start();
    EXPECT_EQ(chip.show({1, 2, 3, 4, 6, 7, 11, 12, 15, 16, 36, 44, 45, 46, 57}),
              "1df 03f 003 010 08c 00a 1d7 1d7 1ff 0ff 008 043 129 010 008");

    // Only register 6 follows the rate; 7 stays at 00a. The first row gives the same 08c that the
    // load left.
    for (const auto &[bits, rate, clock] : {std::tuple{16U, 8000U, "08c 00a"},
                                            {8U, 12000U, "070 00a"},
                                            {16U, 16000U, "04c 00a"},
                                            {16U, 24000U, "02c 00a"},
                                            {8U, 32000U, "010 00a"}}) {
        EXPECT_EQ(send(kFormat, {bits, rate}), 0);
        EXPECT_EQ(chip.show({6, 7}), clock);
    }

    chip.port().clear();
    EXPECT_EQ(send(kFormat, {16, 48000}), -1);
    EXPECT_EQ(send(kFormat, {24, 8000}), -1);
    EXPECT_TRUE(board.logged("Unsupporting I2S bclksel set: 24"));
    for (const u32 command : {kLocation, kWorkMode, kEnable})
        EXPECT_EQ(send(command), -1);
    EXPECT_EQ(chip.port().writes(), Frames{});
}

TEST_F(AudioNau8822l, StartsAsAStereoPcmMasterAndPowersDownAtUnload)
{
    cfg.daiFormat = 8;
    cfg.playbackPower = 1;
    cfg.lineChannelMask = 2;
    cfg.codecs[0].i2sRole = 1;
    cfg.codecs[0].masterClock = 24000000;
    cfg.codecs[0].channels[0].type = 0x101;
    start();
    EXPECT_EQ(send(kFormat, {16, 16000}), 0);
    // Registers 36 to 39 hold a clock ratio of 8.192. The 8 is the last digit of 36; 00c, 093 and
    // 0e9, joined as 6, 9 and 9 bits, make 3221225, which over 2 to the 24th is 0.192.
    EXPECT_EQ(chip.show({1, 2, 3, 4, 6, 7, 15, 16, 36, 37, 38, 39, 44, 47, 48}),
              "1ff 03f 1e7 018 1ed 00a 1df 1df 018 00c 093 0e9 044 050 050");
    board.unload();
    EXPECT_EQ(chip.show({1, 2, 3}), "000 000 000");
}

TEST_F(AudioNau8822l, ToleratesFourFailedDefaultsAndNoFailureAfterThem)
{
    const struct {
        std::set<u32> unwritable, unreadable;
        const char *outcome;
    } cases[] = {
        {{0, 8, 9, 10, 44}, {}, "nau8822l Successed!"}, {{8, 9, 10, 13, 14}, {}, "codec init err"},
        {{}, {4}, "Set Nau8822 PLL & CLK fail"},        {{2}, {}, "pwr mng reg2 0x2 !"},
        {{}, {3}, "NAU8822L_startCodec fail"},
    };
    for (const auto &c : cases) {
        // Both sets are replaced before the load, so no fault carries over from the previous row.
        // The first two rows block five registers each, yet the one with 0 and 44 loads and the
        // one with 13 and 14 does not.
        chip.unwritable = c.unwritable;
        chip.unreadable = c.unreadable;
        start();
        EXPECT_TRUE(board.logged(c.outcome));
        // The address comparison holds for the first row alone, the one that loads.
        EXPECT_EQ(Device::exists("ACodec"), &c == cases);
        EXPECT_EQ(procExists("aud"), &c == cases);
    }
    EXPECT_EQ(chip.show({1, 2}), "000 000");
}

// The capture instance opens the chip and the playback instance finds it open. A start that fails between the two
// closes the chip again, which powers it down.
TEST_F(AudioNau8822l, TheFirstInstanceOpensTheChipAndAStartThatFailsAfterItClosesIt)
{
    cfg.playbackPower = 1;
    start();
    EXPECT_EQ(board.logCount("NAU8822L_open() =========="), 1U);
    EXPECT_EQ(board.logCount("Codec dev is already opened"), 1U);
    EXPECT_TRUE(board.logged("NAU8822L_createCodec() create SIL type: 2  ok "));
    EXPECT_EQ(chip.show({1, 2, 3}), "1df 03f 1e7");

    // The capture start now fails after the open, so the playback instance is not created. start()
    // clears the log, so the message of the earlier load cannot be mistaken for a new one.
    chip.unreadable = {2};
    start();
    EXPECT_TRUE(board.logged("NAU8822L_startCodec fail"));
    EXPECT_FALSE(board.logged("NAU8822L_createCodec() create SIL type: 2"));
    EXPECT_FALSE(Device::exists("ACodec"));
    EXPECT_EQ(chip.show({1, 2, 3}), "000 000 000");
}

TEST_F(AudioNau8822l, SetsTheOutputVolumeWithinItsBounds)
{
    const struct {
        u32 mask, volume;
        s16 minDb, maxDb;
        const char *registers;
    } cases[] = {
        {3, 0, -40, 0, "100 100"},  {1, 9, 0, 0, "1af 000"},     {2, 1000, 0, 6, "000 1ff"},
        {3, 55, 1, -9, "1d7 1d7"},  {3, 100, -40, 0, "1ff 1ff"}, {3, 50, -40, -10, "1cd 1cd"},
        {3, 1, -130, 0, "100 100"}, {3, 3, -10, -30, "1ea 1ea"}, {3, 100, -32768, 32767, "1ff 1ff"},
    };
    start();
    for (const auto &c : cases) {
        chip.regs[11] = chip.regs[12] = 0;
        // The third word packs both bounds, the lower in its low half. Volume 50 between -40 and
        // -10 is -25 dB; at half a dB a step below 0ff that is 50 steps down, 0cd, written with
        // bit 0x100 as 1cd. Mask 1 reaches register 11 and mask 2 register 12.
        EXPECT_EQ(send(kOutVolume, {c.mask, c.volume, (le16(c.minDb) + le16(c.maxDb)).as<u32>()}), 0);
        EXPECT_EQ(chip.show({11, 12}), c.registers) << c.volume;
    }
    chip.unwritable = {12};
    EXPECT_EQ(send(kOutVolume, {3, 10}), -1);
    EXPECT_TRUE(board.logged("Fail to write register 12"));
}

TEST_F(AudioNau8822l, TheInputVolumeFollowsTheSelectedInput)
{
    const struct {
        u32 command;
        Request request;
        const char *registers;  // 15, 16 and 44 to 48, all 0x0aa before
    } steps[] = {
        {kInVolume, {1, 0}, "1ff 1ff 0aa 140 140 0aa 0aa"},  {kInVolume, {1, 500}, "1ff 1ff 0aa 13f 13f 0aa 0aa"},
        {kInVolume, {2, 30}, "0aa 0aa 0aa 0aa 0aa 0aa 0aa"}, {kInput, {7}, "0aa 0aa 030 0aa 0aa 005 0aa"},
        {kInput, {3}, "0aa 0aa 000 0aa 0aa 070 070"},        {kInput, {7}, "0aa 0aa 0aa 0aa 0aa 0aa 0aa"},
        {kInput, {4}, "1ff 1ff 0aa 0aa 0aa 070 070"},        {kInVolume, {3, 0}, "000 000 0aa 0aa 0aa 0aa 0aa"},
        {kInVolume, {3, 80}, "1ff 1ff 0aa 0aa 0aa 050 050"}, {kInVolume, {3, 90}, "1ff 1ff 0aa 0aa 0aa 060 060"},
        {kInVolume, {0, 7}, "1b3 1b3 0aa 0aa 0aa 050 050"},  {kInput, {2}, "0aa 0aa 003 0aa 0aa 000 000"},
        {kInput, {4}, "1ff 1ff 0aa 13d 13d 0aa 0aa"},        {kInput, {0x100}, "0aa 0aa 003 0aa 0aa 0aa 0aa"},
        {kInput, {0x101}, "0aa 0aa 030 0aa 0aa 0aa 0aa"},    {kInput, {99}, "0aa 0aa 0aa 0aa 0aa 0aa 0aa"},
    };
    cfg.inputChannelMask = 3;
    start();
    for (const auto &step : steps) {
        // This wipes the chip but not what the driver remembers, so the steps depend on their
        // order: kInput 7 writes 44 and 47 the first time and nothing the second.
        chip.regs.fill(0x0aa);
        EXPECT_EQ(send(step.command, step.request), 0);
        EXPECT_EQ(chip.show({15, 16, 44, 45, 46, 47, 48}), step.registers) << &step - steps;
    }

    // Neither failure changes what is remembered.
    chip.unwritable = {16, 47};
    EXPECT_EQ(send(kInput, {3}), -1);
    EXPECT_EQ(send(kInVolume, {1, 10}), -1);
    chip.unwritable = {};
    EXPECT_EQ(send(kInput, {4}), 0);
    // The same value as after the second kInput 4 in the table.
    EXPECT_EQ(chip.show({45}), "13d");
}

TEST_F(AudioNau8822l, ProcCommands)
{
    const std::pair<const char *, const char *> steps[] = {
        {"cape\n", "03c 003 08c"},  {"playe", "03c 000 08c"}, {"caps", "03f 000 08c"},  {"plays", "03f 003 08c"},
        {"1 6 1ff", "03f 003 1ff"}, {"1 6", "03f 003 1ff"},   {"2 6 0", "03f 003 1ff"}, {"cfmt", "03f 003 18f"},
        {"0 6 0", "03f 003 18f"},   {"regs", "03f 003 18f"},
    };
    start();
    // Values carry over from step to step: cape clears the low two bits of register 2, 03f to 03c,
    // and caps sets them again. A write without a value, as in 1 6, changes nothing but still
    // returns its length.
    for (const auto &[command, registers] : steps) {
        EXPECT_EQ(writeProc("aud", command), static_cast<int>(strlen(command)));
        EXPECT_EQ(chip.show({2, 3, 6}), registers) << command;
    }
    EXPECT_TRUE(board.logged("addr 0x6 value is 0x18f"));
    EXPECT_TRUE(board.logged("0x39      ,  0x8\n"));

    chip.port().failAll();
    // The length comes back even when the bus fails, so the failure shows only in the log.
    EXPECT_EQ(writeProc("aud", "pfmt"), 4);
    writeProc("aud", "1 2 3");
    EXPECT_TRUE(board.logged("Failed to Set codec8822l Format in proc func!"));
    EXPECT_TRUE(board.logged("[zel] WARN  : register write fail"));
}

}  // namespace
}  // namespace rig
