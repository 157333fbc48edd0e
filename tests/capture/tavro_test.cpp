// The video link: its start, its state, the proc file and the video modes.
#include "tests/capture/tavro_fixture.h"

namespace rig {
namespace {

// Checks what the driver writes to the chip and how it sets the pins, at its start and in each
// video mode. The simulated port records transfers with their times, so a test can compare whole
// register sequences, count writes after an injected failure and measure pauses. A chip type
// decides which sequence a mode gets, or whether it gets one at all, so a test picks the type with
// start before it sets modes.
class TavroLink : public TavroTest {
protected:
    // The levels of the two output selects and of the reset line.
    std::string pins()
    {
        std::string levels;
        // The order is select A, select B, reset line: "010" means that only select B is high.
        for (const u32 pin : {kSelectA, kSelectB, kPathReset})
            levels += board.pin(pin).level() ? '1' : '0';
        return levels;
    }

    Frames writesOf(u8 mode, int result = 0)
    {
        // Clears the record first, so that the frames returned belong to this mode alone.
        chip.port().clear();
        EXPECT_EQ(setMode(mode), result) << int{mode};
        return chip.port().writes();
    }
};

TEST_F(TavroLink, EachChipTypeHasItsOwnStart)
{
    const struct {
        u32 type;
        // Types 1 and 2 are reset both times, type 3 once and the others not at all.
        size_t resets;  // at load and by the command
        bool audio;
        const char *state;
    } cases[] = {
        {1, 2, false, "03 01 00 00 01 5a 00"}, {2, 2, false, "00 00 00 00 00 5a 02"},
        {3, 1, false, "00 00 00 00 00 5a 03"}, {4, 0, true, "00 00 00 00 00 5a 04"},
        {5, 0, false, "00 00 00 00 00 5a 05"}, {0, 0, true, "03 01 00 00 01 5a 00"},
        {6, 0, true, "03 01 00 00 01 5a 00"},
    };
    // This 3 comes back as the first state byte for types 0, 1 and 6; types 2 to 5 report 0 there
    // and their own number in the seventh byte.
    chip.regs[0] = 3;
    // The two inputs driven high here give the two 01 bytes in the states of types 0, 1 and 6.
    board.pin(kSwitch).drive(true);
    board.pin(kAdapt).drive(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        chip.port().clear();
        // Without this, the resets of the earlier chip types would be counted again.
        board.pin(kChipReset).clearHistory();
        start(c.type);
        EXPECT_EQ(link->ioctl(kReset), 0);

        const std::vector<Duration> resets = board.pin(kChipReset).pulses(true);
        EXPECT_EQ(resets.size(), c.resets);
        for (const Duration width : resets)
            EXPECT_TRUE(waited(width, 100ms));
        EXPECT_TRUE(waited(board.pin(kPathReset).pulses(false).back(), 100ms));
        EXPECT_EQ(chip.port().writes(), c.audio ? frames("fa 01 | 10 80 | fa 01") : Frames{});
        EXPECT_EQ(state(), hex(c.state) + Bytes(5));
        EXPECT_EQ(procExists("zelTavro"), c.type != 3);
        EXPECT_EQ(pins(), "111");
        EXPECT_TRUE(board.pin(kExtra).level());
        // Opening the device is not enough to enable the interrupt; that waits for a video mode.
        EXPECT_FALSE(board.pin(kInterrupt).interruptEnabled());
    }
}

TEST_F(TavroLink, OnlyAnOutputSelectMayBelongToAnother)
{
    board.configure(zel::ModuleId::Tavro, cfg);
    for (const u32 pin : {kLight, kSelectA, kInterrupt, kExtra}) {
        board.pin(pin).failClaim();
        board.load();
        // A failed claim of select A is put up with. After any of the other three there is no
        // device, and the reset line has been given back.
        EXPECT_EQ(Device::exists("zelTavro"), pin == kSelectA);
        EXPECT_EQ(board.pin(kPathReset).isClaimed(), pin == kSelectA);
        board.unload();
        board.pin(pin).failClaim(false);
    }
}

TEST_F(TavroLink, AnswersWithoutAChipAndWithoutPins)
{
    // 0xffff stands for a bus or pin that is not there. Without a bus, mode 0 fails but mode 8
    // still succeeds.
    cfg.i2cBus = cfg.intPin = cfg.resetPin = cfg.lightSenGpio = cfg.outSelPinA = cfg.chipResetPin = 0xffff;
    start();
    EXPECT_EQ(state(), hex("07 00 02 00 00 5a 00") + Bytes(5));
    EXPECT_EQ(link->send(kAudio, Bytes(32)), 0);
    EXPECT_EQ(link->ioctl(kReset), 0);
    EXPECT_EQ(setMode(0), -1);
    EXPECT_EQ(setMode(8), 0);
    EXPECT_EQ(link->ioctl(0xC0045206), -1);
    EXPECT_EQ(chip.port().count(), 0U);

    board.pin(kSwitch).failLevel();
    Bytes record(12, 0xff);
    EXPECT_EQ(link->ioctl(kGetState, record.data()), -1);
    // The record is copied out even though the call fails: the 0xff filling is gone, and only the
    // board's state byte is set.
    EXPECT_EQ(record, Bytes(12).put(5, hex("5a")));
}

TEST_F(TavroLink, WritesEachHdMode)
{
    const std::string setup = " | 04 11 | f4 01 | e8 1a | e9 00 | ea 0e | eb 00 | 24 e1 | 28 c0 | 29 52 | 2a 65 | "
                              "2b 00 | 25 01 | 2c 12 | 2d 1b | ";
    start();
    const Time begin = now();
    EXPECT_EQ(writesOf(0), frames("00 00" + setup +
                                  "2e 20 | 2f 04 | 30 20 | 31 0a | ec 28 | 08 83 | 45 70 | 42 02 | 43 00 | 44 03 | "
                                  "50 b0 | 51 04 | 52 b0 | 53 04 | 40 00 | 40 80"));
    // The sequence contains pauses, which the list of frames does not show.
    EXPECT_GE(now() - begin, 27ms);
    // 159 is 0x9f, which goes into register 00. An unknown mode gets the common setup without
    // timing values, and still counts as a success.
    EXPECT_EQ(writesOf(159), frames("00 9f" + setup + "08 83 | 45 70 | 40 00 | 40 80"));
    EXPECT_TRUE(board.logged("unkown mode 159"));

    u8 mode = 0;
    for (const char *row : {"b0 03 b0 09 30 03 b0 04 b0", "40 03 40 09 50 03 b0 04 b0", "20 03 20 09 60 03 b0 04 b0",
                            "50 03 50 09 5a 00 d0 04 d0", "20 03 20 09 60 00 d0 04 d0"}) {
        EXPECT_EQ(setMode(++mode), 0);
        const Bytes &regs = chip.regs;
        // Nine registers in the order of a row. For mode 1, 2e to 31 are b0 03 b0 09, ec is 30, 44
        // is 03, and 50 to 52 are b0 04 b0.
        EXPECT_EQ(regs.slice(0x2e, 4) + regs.slice(0xec, 1) + regs.slice(0x44, 1) + regs.slice(0x50, 3), hex(row));
        EXPECT_EQ(state()[0], mode);
    }
    EXPECT_EQ(pins(), "111");
    EXPECT_TRUE(board.pin(kInterrupt).interruptEnabled());
}

TEST_F(TavroLink, SwitchesToCompositeAndOff)
{
    start();
    EXPECT_EQ(setMode(0), 0);
    EXPECT_EQ(writesOf(8), frames("00 08"));
    // The reset line changes only 50 ms after the last write to the chip.
    EXPECT_TRUE(near(board.pin(kPathReset).history().back().time - chip.port().transfers().back().time, 50ms));
    EXPECT_EQ(pins(), "010");
    EXPECT_TRUE(board.pin(kInterrupt).interruptEnabled());

    // A mode that fails is finished, and is not the current one.
    chip.port().failNth(17);
    // Mode 0 makes 31 writes; the 30 here fit such a sequence with only the failed write missing,
    // so the driver carries on after a failure.
    EXPECT_EQ(writesOf(4, -1).size(), 30U);
    EXPECT_EQ(writesOf(162, -1), Frames{});
    EXPECT_EQ(state()[0], 8);

    for (const u8 mode : {6, 7, 160, 161})
        EXPECT_EQ(writesOf(mode), frames("04 00 | 40 00 | 24 00 | 08 00 | 00 " + toHex(Bytes{mode}) + " | 04 11"));
    EXPECT_EQ(pins(), "001");
    EXPECT_FALSE(board.pin(kInterrupt).interruptEnabled());
    // The fourth write, to register 08, may fail unnoticed; the fifth puts the mode into register
    // 00, and its failure is reported.
    for (const u32 nth : {4, 5}) {
        chip.port().failNth(nth);
        EXPECT_EQ(setMode(6), nth == 4 ? 0 : -1);
    }

    start(2);
    EXPECT_EQ(writesOf(8), Frames{});
}

TEST_F(TavroLink, ProgramsTheGm7122)
{
    start(5);
    EXPECT_EQ(writesOf(6), frames("28 21 | 29 1d | 3a 13 | 5a 01 | 5b 6a | 5c 9f | 5d 12 | 5e 1f | 61 06 | 62 3b | "
                                  "63 cb | 64 8a | 65 09 | 66 2a | 6b 00 | 6c f5 | 6d b1"));
    EXPECT_EQ(setMode(7), 0);
    // Registers 5a to 66. The sequence leaves out 5f and 60, hence the two zeros after 1c.
    EXPECT_EQ(chip.regs.slice(0x5a, 13), hex("00 6d 9f 0e 1c 00 00 01 3b 1f 7c f0 21"));
    EXPECT_EQ(writesOf(160), Frames{});
    EXPECT_EQ(pins(), "111");

    chip.port().failNth(3);
    // 17 writes less the failed one: the rest of the sequence is still sent.
    EXPECT_EQ(writesOf(6, -1).size(), 16U);
}

TEST_F(TavroLink, ProgramsTheMs7024AndReportsAnyFailedWrite)
{
    start(4);
    for (const auto &[mode, values] : {std::pair{6, "53 79 6d 2d c3"}, {7, "4a 7a 07 27 03"}}) {
        const Frames writes = writesOf(mode);
        ASSERT_EQ(writes.size(), 125U);
        EXPECT_EQ(Frames(writes.begin(), writes.begin() + 3), frames("04 1c | 0e 57 | 0f 01"));
        EXPECT_EQ(Frames(writes.end() - 10, writes.end()),
                  frames("2e 10 | 20 56 | 2e 11 | 20 50 | 20 59 | 20 56 | 20 50 | 20 59 | 05 07 | 06 0f"));
        const Bytes &regs = chip.regs;
        EXPECT_EQ((Bytes{regs[0x31], regs[0x33], regs[0x35], regs[0x37], regs[0x60]}), hex(values));
        const std::vector<Transfer> transfers = chip.port().transfers();
        // Transfer 118 is the first "20 50" and transfer 123 is "05 07", so this measures the
        // pauses between the last steps, 130 ms in all.
        EXPECT_TRUE(near(transfers[123].time - transfers[118].time, 130ms));
    }
    chip.port().failNth(50);
    // 125 writes less the failed one; the failure shows only in the result and the log.
    EXPECT_EQ(writesOf(6, -1).size(), 124U);
    EXPECT_TRUE(board.logged(" set DAC ENABLE failed"));
}

TEST_F(TavroLink, ProcCommands)
{
    start();
    // Numbers are hexadecimal and cut to a byte: 1c3 is stored as c3, and m1a0 sets mode a0, which
    // is 160. A count of 0 writes nothing.
    for (const char *command : {"s  10 3 a1 b2 1c3\n", "s 10 0", "r 11 2\n", "m1a0\n"})
        EXPECT_EQ(writeProc("zelTavro", command), static_cast<int>(strlen(command)));
    EXPECT_EQ(chip.regs.slice(0x10, 4), hex("a1 b2 c3 00"));
    EXPECT_EQ(chip.regs[0], 0xa0);
    EXPECT_TRUE(board.logged("Tavro_read: 11 ,b2 \n[zel] Tavro_read: 12 ,c3 \n"));
    EXPECT_EQ(readProc("zelTavro"), "");

    chip.port().clear();
    writeProc("zelTavro", "r 0 ffffffff");
    // The huge count is cut down to the 256 registers there are.
    EXPECT_EQ(chip.port().count(), 256U);

    const std::pair<const char *, const char *> mistakes[] = {
        {"r", "input addr error !!"},    {"s 1", "input count error !!"}, {"s 1 2", "input data error !!"},
        {"m\n", "to pDataBuf error !!"}, {"x", "command error!!"},        {"r 5 2", "addr = 5"},
        {"s 5 1 77", "data = 77"},
    };
    // With the bus failing, the last two commands, which are well formed, also end in an error
    // message.
    chip.port().failAll();
    for (const auto &[command, error] : mistakes) {
        board.clearLog();
        // A mistake shows up only in the log; the write to the proc file still succeeds.
        EXPECT_GT(writeProc("zelTavro", command), 0);
        EXPECT_TRUE(board.logged(error));
        EXPECT_EQ(board.logCount("Tavro_setVideoMode"), 0U);
    }
}

}  // namespace
}  // namespace rig
