// The AK7755 driver, by the state in which it leaves the chip.
#include "tests/capture/audio_fixture.h"

namespace rig {
namespace {

// Loads the audio driver against a simulated AK7755 on bus 0 and judges it by the registers, the
// two memories and the bus traffic it leaves. The product name picks the reset pins, registers and
// images, so it is set before start(); image files have to be installed by then too, since loading
// already downloads a pair. After that the tests send commands through the ACodec device or write
// to the proc file. The chip's contents and what the driver remembers carry over between the steps
// of a test.
class AudioAk7755 : public AudioTest {
protected:
    AudioAk7755() : AudioTest(0x200, Ak7755::kAddress) {}

    static Bytes image(const char *header, size_t size, u32 seed) { return hex(header) + noise(size - 3, seed); }

    static void install(const std::string &prefix, const std::string &mode, const Bytes &program, const Bytes &cram)
    {
        writeFile(prefix + "ak7755_pram_" + mode + ".bin", program);
        writeFile(prefix + "ak7755_cram_" + mode + ".bin", cram);
    }

    // Both pairs are written before start(), because the load enters work mode 2 and needs the
    // denoise pair at once.
    void startWithWorkModes(const std::string &product = "MO-Gomli", const std::string &prefix = "")
    {
        board.hwid.product = product;
        install(kFirmware + prefix, "denoise", denoise[0], denoise[1]);
        install(kFirmware + prefix, "aec", aec[0], aec[1]);
        start();
    }

    const std::string kFirmware = "/usr/lib/firmware/";
    const Frames denoise{image("b8 00 00", 503, 1), image("b4 00 00", 303, 2)};
    // These are the largest sizes the driver takes: 20484 or 6148, one byte more, is refused in a
    // test below.
    const Frames aec{image("b8 00 00", 20483, 3), image("b4 00 00", 6147, 4)};
    Ak7755 &chip = board.attach<Ak7755>(0, Ak7755::kAddress);
};

TEST_F(AudioAk7755, EachProductGetsItsResetRegistersAndBuiltInImages)
{
    const struct {
        const char *product;
        std::vector<u32> pins;
        size_t program;
        const char *registers;  // 0x40 to 0x5b, at 16 kHz with full input and no output volume
    } cases[] = {
        {"Other", {}, 16313, "3a 21 10 05 61 03 30 00 c0 a0 01 00 03 00 e5 2c 00 00 44 00 ff 16 16 20 ff 00 00 00"},
        {"Crindov", {7}, 19558, "3a 21 10 05 61 03 30 00 00 00 e7 00 00 80 ff 2c 00 00 44 0f ff 16 16 20 ff 18 01 66"},
        {"Fennik", {122}, 0, "3a 21 10 05 62 03 30 00 c4 00 e7 00 03 c0 ff 2c 00 00 44 00 ff 16 16 20 ff 18 11 00"},
        {"Kulva", {17, 18}, 0, "3a 21 10 05 62 03 30 00 c4 00 e7 00 03 c0 ff 2c 00 00 44 00 ff 16 16 20 ff 18 11 00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        // Emptied because the last two products download nothing, and the memories would still
        // hold the images of an earlier case.
        chip.program = chip.coefficients = {};
        board.hwid.product = c.product;
        start();
        EXPECT_EQ(chip.regs.slice(0x40, 28), hex(c.registers));
        EXPECT_EQ(chip.program.size(), c.program);
        EXPECT_EQ(chip.coefficients.size(), c.program != 0 ? 6147U : 0U);
        EXPECT_EQ(board.logCount("write pram ......"), c.program != 0 ? 1U : 0U);
        for (const u32 pin : c.pins)
            EXPECT_TRUE(waited(board.pin(pin).pulses(false).at(0), 2ms)) << pin;
        if (!c.pins.empty()) {
            // The last pin listed is the one released last. Entry 1 of its history is the rise
            // that ends the low pulse, and the first transfer has to wait 1 ms from there.
            const Time released = board.pin(c.pins.back()).history().at(1).time;
            EXPECT_TRUE(waited(chip.port().transfers().at(0).time - released, 1ms)) << "the chip's recovery";
        }
    }

    EXPECT_EQ(Device("ACodec").ioctl(kEnable), 0);
    // The last product of the table is still loaded. Enabling pulses pin 18 a second time, while
    // pin 17 keeps the single pulse from the load.
    EXPECT_EQ(board.pin(17).levels(), "01");
    EXPECT_EQ(board.pin(18).levels(), "0101");
    EXPECT_EQ(board.logCount("Get gpio failed"), 0U);

    chip.port().failNth(2);
    EXPECT_EQ(send(kEnable), -1);
    EXPECT_EQ(chip.regs[0x4f], 0x2c);
    EXPECT_EQ(send(kWorkMode, {1}), -1);
    EXPECT_TRUE(board.logged("AK7755Caps is null!"));
}

TEST_F(AudioAk7755, EachWorkModeGetsItsRegistersAndImages)
{
    const struct {
        const char *product, *prefix;
        std::array<const char *, 3> registers;  // 0x40 to 0x5b, by mode
    } cases[] = {
        {"ELU-Fetra",
         "Fetra_",
         {"3d 21 10 05 61 03 33 f3 d0 00 67 00 03 80 ff 2c 00 00 66 c0 ff 2b 2b 30 20 00 01 00",
          "3a 21 10 05 61 03 30 c3 04 00 e7 00 00 00 ff 2c 00 00 a5 e0 ff 30 30 30 30 18 01 00",
          "3a 21 10 05 61 03 30 c3 04 00 e7 00 00 80 ff 2e 00 00 aa e0 ff 30 30 30 2f 18 01 00"}},
        {"MO-Gomli",
         "",
         {"2a 21 10 05 61 03 33 f3 d0 00 67 00 03 80 ff 2c 00 00 99 c0 ff 2b 2b 30 0c 00 01 00",
          "2a 21 10 05 61 03 33 33 00 00 67 00 00 80 ff 2c 00 00 00 4f ff 24 30 30 14 18 01 06",
          "2a 21 10 05 62 03 33 f3 d0 00 67 00 00 80 ff 2c 00 00 49 c0 ff 2b 16 30 0c 00 01 00"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        startWithWorkModes(c.product, c.prefix);
        EXPECT_EQ(chip.regs.slice(0x40, 28), hex(c.registers[2]));
        EXPECT_EQ((Frames{chip.program, chip.coefficients}), denoise);
        EXPECT_TRUE(board.logged("[AK7755] workMode = 2, do not support set volume, 1, 3, 100"));

        for (const u32 mode : {0, 1}) {
            // Only the low byte selects the mode: 0xff01 is taken as mode 1.
            EXPECT_EQ(send(kWorkMode, {0xff00 | mode}), 0);
            EXPECT_EQ(chip.regs.slice(0x40, 28), hex(c.registers[mode]));
            EXPECT_TRUE((Frames{chip.program, chip.coefficients}) == (mode == 1 ? aec : denoise));
        }
    }

    chip.port().clear();
    for (const u32 mode : {3, 32, 255})
        EXPECT_EQ(send(kWorkMode, {mode}), -1);
    EXPECT_EQ(chip.port().count(), 0U);
    EXPECT_TRUE(board.logged("Unsupport code work mode [codecMask = 7] [workMode = 32]"));
}

TEST_F(AudioAk7755, TriesAnImageFourTimesAndLeavesTheDspRunning)
{
    startWithWorkModes();
    // Each spoiled frame costs one try. Three leave the fourth try to succeed; four use up the
    // tries and fail the command.
    chip.framesToSpoil = 3;
    EXPECT_EQ(send(kWorkMode, {2}), 0);
    EXPECT_EQ(chip.program, denoise[0]);
    EXPECT_EQ(board.logCount("RAM crc is error"), 3U);

    chip.framesToSpoil = 4;
    EXPECT_EQ(send(kWorkMode, {2}), -1);
    EXPECT_TRUE(board.logged("RAM Write Error!"));

    for (u32 nth = 1; nth <= 5; ++nth) {
        // Transfers 1 to 32 belong to the registers, so 33 to 37 fall in the image download, where
        // a single failure does not fail the command.
        chip.port().failNth(32 + nth);  // the registers come first
        EXPECT_EQ(send(kWorkMode, {2}), 0) << nth;
        EXPECT_EQ(chip.regs[0x4f], 0x2c) << nth;
    }
}

TEST_F(AudioAk7755, RefusesImagesThatAreMissingOrDoNotFit)
{
    startWithWorkModes();
    // Each row has one bad size, which is the one expected in the log. A program of three bytes,
    // the length of the header, still passes; two bytes do not.
    for (const auto &[program, cram, size] : {std::tuple{2, 3, 2}, {20484, 3, 20484}, {3, 6148, 6148}}) {
        install(kFirmware, "aec", Bytes(program).put(0, hex("b8")), Bytes(cram).put(0, hex("b4")));
        EXPECT_EQ(send(kWorkMode, {1}), -1);
        EXPECT_TRUE(board.logged("RAM Size Error : " + std::to_string(size) + "\n"));
    }

    removeFile(kFirmware + "ak7755_cram_denoise.bin");
    // Called directly, since startWithWorkModes() would write the removed file back.
    start();
    EXPECT_TRUE(board.logged("/usr/lib/firmware/ak7755_cram_denoise.bin could not load firmware"));
    EXPECT_FALSE(Device::exists("ACodec"));
}

TEST_F(AudioAk7755, SetsEachRateOnceAndAgainWhenTheChipMayHaveLostIt)
{
    startWithWorkModes();
    u8 code = 0x28;
    for (const u32 rate : {8000, 12000, 16000, 24000, 32000, 48000, 96000}) {
        EXPECT_EQ(send(kFormat, {0, rate}), 0);
        // The seven rates take consecutive codes in the low three bits: 8000 gives 0x28, 16000
        // gives 0x2a and 96000 gives 0x2e.
        EXPECT_EQ(chip.regs[0x40], code++);
    }
    chip.port().clear();
    EXPECT_EQ(send(kFormat, {0, 96000}), 0);
    EXPECT_EQ(send(kFormat, {0, 44100}), -1);
    EXPECT_EQ(chip.port().count(), 0U);

    chip.port().failNth(3);
    EXPECT_EQ(send(kFormat, {0, 8000}), -1);
    // The first byte is the register with 0x80 added, so both writes go to 0x41, which ends at the
    // 0x21 it has in the tables. No c0 frame appears: 0x40 was not written.
    EXPECT_EQ(chip.port().writes(), frames("c1 20 | c1 21"));

    for (const u32 command : {kWorkMode, kEnable}) {
        EXPECT_EQ(send(kFormat, {0, 96000}), 0);
        EXPECT_EQ(send(command), 0);
        // The rate equals the last one set, but after either command it has to be written again
        // instead of being skipped. Code 6 in the low bits stands for 96000.
        EXPECT_EQ(send(kFormat, {0, 96000}), 0);
        EXPECT_EQ(chip.regs[0x40] & 7, 6);
    }
}

TEST_F(AudioAk7755, SetsVolumesAndInputs)
{
    const struct {
        u32 command, mask, volume;
        const char *registers;  // 0x52 to 0x58, all 0x99 before
    } cases[] = {
        {kInVolume, 3, 0, "00 09 99 ff ff ff 99"},    {kInVolume, 1, 52, "92 09 99 1e 99 32 99"},
        {kInVolume, 2, 70, "39 99 99 99 1c 99 99"},   {kInVolume, 3, ~0U, "44 09 99 16 16 20 99"},
        {kOutVolume, 1, 0, "99 99 9f 99 99 99 ff"},   {kOutVolume, 1, 1, "99 99 9f 99 99 99 3d"},
        {kOutVolume, 3, 50, "99 99 9f 99 99 99 25"},  {kOutVolume, 1, 101, "99 99 9f 99 99 99 0c"},
        {kOutVolume, 2, 100, "99 99 99 99 99 99 99"},
    };
    startWithWorkModes();
    for (const auto &c : cases) {
        // The 0x99 filling shows which nibbles a command leaves alone. Input mask 1 changes the
        // low nibble of 0x52, and mask 2 the high one. Volumes above 100 act as 100: 101 gives the
        // same 0c that 100 sends below.
        chip.regs.put(0x52, Bytes(7, 0x99));
        EXPECT_EQ(send(c.command, {c.mask, c.volume}), 0);
        EXPECT_EQ(chip.regs.slice(0x52, 7), hex(c.registers));
    }

    chip.port().clear();
    EXPECT_EQ(send(kInput, {3}), 0);
    EXPECT_EQ(send(kInput, {2}), 0);
    EXPECT_EQ(send(kInput, {4}), -1);
    EXPECT_EQ(Device("ACodec").ioctl(kInput, kWildPointer), -1);
    EXPECT_EQ(send(0xC0045307), -1);
    chip.port().failNext();
    EXPECT_EQ(send(kOutVolume, {1, 100}), -1);
    chip.port().failNext();
    EXPECT_EQ(send(kInVolume, {2, 100}), -1);
    // Failed writes are listed too: d8 0c and d6 16 are the two volumes that failed. The refused
    // requests before them sent nothing.
    EXPECT_EQ(chip.port().writes(), frames("cc 05 | cc 03 | d8 0c | d6 16"));
}

TEST_F(AudioAk7755, TellsWhereAVoiceIs)
{
    const std::pair<const char *, s32> cases[] = {
        {"02 34 00 f0", 1440},
        {"00 30 00 00", 3000},
        {"00 90 00 00", 0},
        {"04 50 00 00", 3590},
        {"02 34 00 01", -1},
        {"0e 00 00 00 | 00 ee 00 00 | 01 00 00 00", 100},
        {"0e 00 00 00 | 0e 00 00 00 | 0e 00 00 00 | 01 00 00 00", -1},
    };
    start();
    const Device codec("ACodec");
    using Answer = std::array<s32, 8>;
    // In the good rows the first two bytes read as decimal digits, less 90 on a circle of 360,
    // times ten: 02 34 is 234, so 144 and then 1440, while 00 30 wraps round to 3000. 04 50 would
    // reach 360 and is held at 3590. An answer holding 0e or ee is read again, but a third such
    // answer ends the attempt.
    for (const auto &[words, direction] : cases) {
        const Frames answers = frames(words);
        chip.words.assign(answers.begin(), answers.end());
        // The sevens show that the whole record is overwritten. An unknown direction puts -1 in
        // the first two words, whereas the failed transfer below fails the call itself.
        EXPECT_EQ(codec.query(kLocation, Answer{7, 7, 7, 7}), (Answer{direction, direction < 0 ? -1 : 0})) << words;
    }
    chip.port().failNext();
    EXPECT_EQ(send(kLocation), -1);
}

TEST_F(AudioAk7755, ProcCommands)
{
    startWithWorkModes();
    // The aec bytes under the denoise name tell which directory an image came from.
    install("/tmp/", "denoise", aec[0], aec[1]);
    writeProc("AK7755", "M 2 /tmp\n");
    EXPECT_TRUE(chip.program == aec[0]);
    writeProc("AK7755", "M 2\n");
    EXPECT_EQ(chip.program, denoise[0]);

    chip.words = {hex("02 34 00 00"), hex("12 34 56 78")};
    for (const char *command : {"w 0x55 0xAA", "r 55", "L", "m", "M -1"})
        EXPECT_GT(writeProc("AK7755", command), 0);
    EXPECT_EQ(readProc("AK7755"), "");
    for (const char *line : {"Read:addr=0x55, val=0xaa", "Voice location:1440", "Read:addr=0x76, val=0x12345678",
                             "[workMode = -1]", "Reg=0x55, val=0xaa", "Reg=0x5f,"})
        EXPECT_TRUE(board.logged(line));

    chip.port().clear();
    EXPECT_EQ(writeProc("AK7755", "r\n"), -1);
    EXPECT_EQ(writeProc("AK7755", "w 55\n"), -1);
    EXPECT_EQ(writeProc("AK7755", "?"), 1);
    EXPECT_EQ(board.logCount("w 0x55 0xAA"), 3U);
    EXPECT_EQ(chip.port().count(), 0U);
}

}  // namespace
}  // namespace rig
