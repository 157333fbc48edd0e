// The SiI9022: following a sink, its EDID, the video formats and the proc file.
#include <vem_records.h>
#include <zel/sil9022.h>

#include <algorithm>

#include "tests/chips/sii9022.h"
#include "tests/rig/rig.h"
#include "tests/sweep/not_started.h"

namespace rig {
namespace {

// Plugs modelled sinks into a SiI9022 model and checks the registers, the video codes, the events
// and the log that follow. start() configures the pins, loads the driver and opens the device. The
// driver works in a task of its own, so after a change of cable, receiver or format a test waits
// with nextEvent() before it reads registers or vics(). Each event has to be taken in turn, or a
// later wait would be satisfied by an earlier change.
constexpr u32 kSetFormat = 0xC0045300;
constexpr u32 kGetVics = 0xC0045301;
constexpr u32 kResetPin = 252;
constexpr u32 kIntPin = 253;
constexpr const char *kName = "zelSil9022a";

class Hdmi : public BoardTest {
protected:
    void start(u32 bus = 0, u32 intPin = kIntPin)
    {
        board.configure(zel::ModuleId::Sil9022, ZEL_Sil9022Cfg{bus, kResetPin, 0x1000 | intPin});
        board.load();
        hdmi.emplace(kName);
    }

    // False also means that ten seconds passed without an event, so a check that nothing happens
    // takes that long.
    bool nextEvent() { return hdmi->poll(10s, POLLIN | POLLPRI) == (POLLIN | POLLPRI); }
    // The request is 32 words long, with the format first and zeros after it.
    int setFormat(u32 format) { return hdmi->send(kSetFormat, std::array<u32, 32>{format}); }

    // Without the zeros that follow them.
    Bytes vics()
    {
        // Filled with 0xff, so bytes that the driver did not write would stay in the list and not
        // be taken for the zeros at its end.
        Bytes list = hdmi->query(kGetVics, Bytes(256, 0xff));
        while (!list.empty() && list.back() == 0)
            list.pop_back();
        return list;
    }

    void replug(const Bytes &edid)
    {
        chip.unplug();
        // The event of the unplugging has to be taken first, or the wait after plug() could end on
        // it.
        ASSERT_TRUE(nextEvent());
        chip.edidOffset = 0;
        // Lines found afterwards then belong to the new EDID.
        board.clearLog();
        chip.plug(edid);
        ASSERT_TRUE(nextEvent());
    }

    // The offset 0e is 14: four header bytes, a video block of four and a vendor block of six,
    // whose 03 0c 00 marks an HDMI sink. The codes 90 04 21 come out as 10 04 21, because the top
    // bit is dropped.
    const Bytes television = Sii9022::edidWith({hex("02 03 0e 00  43 90 04 21  65 03 0c 00 10 00")});
    Sii9022 &chip = Sii9022::fit(board, 0, kResetPin, kIntPin);
    std::optional<Device> hdmi;
};

TEST_F(Hdmi, FollowsTheCableAndTheReceiver)
{
    start();
    EXPECT_TRUE(near(board.pin(kResetPin).pulses(false).at(0), 200ms));
    EXPECT_TRUE(board.logged("wId = 0x9022, devId = 0xb0"));
    // No cable has been plugged in yet, so starting alone reports nothing.
    EXPECT_FALSE(nextEvent());

    chip.edidOffset = 200;
    chip.plug(television);
    ASSERT_TRUE(nextEvent());
    EXPECT_TRUE(nextEvent());  // the receiver's own interrupt, which starting the video has enabled
    EXPECT_FALSE(nextEvent());
    EXPECT_TRUE(board.logged("offset = 63\n"));
    EXPECT_EQ(vics(), hex("10 04 21"));
    const Bytes &regs = chip.regs;
    EXPECT_EQ((Bytes{regs[0x1a], regs[0x1e], regs[0x26], regs[0x3c], regs[0x60], regs[0x7c], regs[0x82]}),
              hex("41 00 00 13 80 14 25"));
    EXPECT_EQ(chip.internal[0x0a], 0x09);

    // Each comes within the task's pause after the one before.
    for (const bool on : {false, true}) {
        chip.powerReceiver(on);
        ASSERT_TRUE(nextEvent());
        // Register 0x1a holds 0x41 while video goes to this sink, and 0x58 while the receiver is
        // off or the cable is out.
        EXPECT_EQ(regs[0x1a], on ? 0x41 : 0x58);
    }
    chip.unplug();
    ASSERT_TRUE(nextEvent());
    EXPECT_EQ(regs[0x1a], 0x58);
    EXPECT_EQ(vics(), Bytes{});
    // A count of one shows that the EDID was not read again when the receiver was switched off and
    // on.
    EXPECT_EQ(board.logCount("edid->861 extensions = 1."), 1U);
    EXPECT_EQ(board.logCount("ERROR  (SIL_"), 0U);
}

TEST_F(Hdmi, ProgramsEachFormatForASinkThatWasThereAtLoad)
{
    // The rows stand for the formats 2 to 13 in order, so a row put in between would shift the
    // numbers of all after it. The four mode words are the pixel clock in 10 kHz, the rate in
    // hundredths of a hertz, and the total width and height.
    const struct {
        std::array<u16, 4> mode;
        const char *registers;  // 0x08 to 0x11, and 0x62 to 0x69
    } formats[] = {
        {{1350, 6000, 858, 264}, "b0 02 00 00 ff 11 58 00 06 01  11 40 ad 01 3e 00 05 03"},
        {{1350, 5000, 864, 625}, "b0 02 00 00 f0 11 58 00 15 01  18 40 b0 01 3f 00 02 03"},
        {{2700, 6000, 858, 525}, "70 02 00 00 04 11 58 00 02 00  13 40 00 00 3e 00 09 06"},
        {{2700, 5000, 864, 625}, "70 02 00 00 f5 11 58 00 11 00  0c 40 00 00 40 00 05 05"},
        {{7425, 6000, 1650, 750}, "70 02 10 00 b2 11 a8 00 04 00  6e 40 00 00 28 00 05 05"},
        {{7425, 5000, 1980, 750}, "70 02 10 00 a3 11 a8 00 13 00  b8 41 00 00 28 00 05 05"},
        {{7425, 6000, 2200, 562}, "70 02 10 00 b1 11 a8 00 05 00  58 40 4c 04 2c 00 02 05"},
        {{7425, 5000, 2640, 1125}, "70 02 10 00 a2 11 a8 00 14 00  10 42 28 05 2c 00 02 05"},
        {{14835, 6000, 2200, 1125}, "70 02 10 00 a6 11 a8 00 10 00  58 40 00 00 2c 00 04 05"},
        {{14850, 5000, 2640, 1125}, "70 02 10 00 97 11 a8 00 1f 00  10 42 00 00 2c 00 04 05"},
        {{7425, 2500, 2640, 1125}, "70 02 10 00 95 11 a8 00 21 00  10 42 00 00 2c 00 04 05"},
        {{7425, 3000, 2200, 1125}, "70 02 10 00 94 11 a8 00 22 00  58 40 00 00 2c 00 04 05"},
    };
    // Plugged in before the load, so the driver finds the sink without seeing the cable change.
    chip.plug(television);
    start();
    ASSERT_TRUE(nextEvent());

    chip.port().clear();
    // 14 is one past the last format. 12 is accepted but is already the current one, so none of
    // these calls reaches the chip.
    EXPECT_EQ(setFormat(14), -1);
    EXPECT_EQ(setFormat(12), 0);
    EXPECT_EQ(hdmi->ioctl(0xC0045302), 0);
    EXPECT_EQ(hdmi->ioctl(kSetFormat, kWildPointer), -1);
    EXPECT_EQ(hdmi->ioctl(kGetVics, kWildPointer), -1);
    EXPECT_EQ(chip.port().count(), 0U);

    u32 format = 2;
    for (const auto &[mode, registers] : formats) {
        EXPECT_EQ(setFormat(format++), 0);
        ASSERT_TRUE(nextEvent());
        // Both slices together are 18 + 8 bytes: the mode fills the first eight, and the string
        // gives the other ten and the eight from 0x62.
        EXPECT_EQ(chip.regs.slice(0, 0x12) + chip.regs.slice(0x62, 8), bytesOf(mode) + hex(registers));
    }

    EXPECT_EQ(setFormat(1), 0);
    ASSERT_TRUE(nextEvent());
    EXPECT_EQ(chip.regs[0x1a], 0x11);
    // Switching to format 1 changes the output but keeps the codes read from the sink.
    EXPECT_EQ(vics(), hex("10 04 21"));
}

TEST_F(Hdmi, TellsHdmiFromDviAndTakesAnUnusableEdidForHdmi)
{
    const auto cea = [](const char *blocks) { return Sii9022::edidWith(frames(blocks)); };
    // An EDID that can be read but lacks a valid HDMI vendor block means DVI. One with a bad
    // checksum, header, revision or offset is taken for HDMI without codes. Codes found before an
    // overflow are kept: with offset 08, the block 42 02 03 would reach past it, so 01 alone
    // remains.
    const struct {
        Bytes edid;
        bool isHdmi;
        const char *vics, *line;
    } cases[] = {
        {cea("02 03 13 00 42 01 82 23 09 07 07 80 e0 e1 05 41 03 e1 00"), false, "01 02 03", "Colorimetry Block"},
        {Sii9022::edidWith({}), false, "", "edid no 861 extensions."},
        {cea("02 03 06 00 41 63 | 02 03 08 00 43 01 02 03 | 02 03 0a 00 41 05 63 03 0c 00"), true, "05 02 03",
         "extensions = 3."},
        {cea("02 03 00 00 41 01"), false, "", "No Detailed Descriptors"},
        {cea("02 03 09 00 62 03 0c 41 01"), false, "01", "VSDB err!"},
        {cea("02 03 08 00 41 01 42 02 03"), true, "01", "V Descriptor Overflow"},
        {cea("02 03 07 00 41 01 a0"), true, "01", "Unknown Tag Code."},
        {cea("02 03 80 00 41 01"), true, "", "Descriptor Offset Error"},
        {cea("02 02"), true, "", "Revision Error"},
        {cea("f0 | 02 03 06 00 41 01 | 02 03 | 02 03").slice(0, 512), true, "01", "Extension Tag Error."},
        {Bytes(television).put(9, hex("07")), true, "", "edid check sum = 7."},
        {Bytes(television).put(3, hex("07")), true, "", "edid header search failed!"},
    };
    // replug() begins by unplugging and waits for that event, so a sink has to be there before the
    // first case.
    chip.plug(television);
    start();
    ASSERT_TRUE(nextEvent());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Cleared so that the values compared below were written for this EDID and not for the one
        // before.
        chip.regs[0x0d] = chip.regs[0x26] = 0;
        replug(c.edid);
        EXPECT_TRUE(board.logged(c.line));
        EXPECT_EQ(vics(), hex(c.vics));
        // HDMI sets bit 0 of 0x1a and writes 0x0d; DVI leaves both at 0 and sets 0x26 to 0x10
        // instead.
        EXPECT_EQ((Bytes{chip.regs[0x1a], chip.regs[0x0d], chip.regs[0x26]}), hex(c.isHdmi ? "41 11 00" : "40 00 10"));
    }
}

// The checking kernel reports any access outside a block.
TEST_F(Hdmi, NoExtensionLeadsTheParserOrTheDumpAstray)
{
    chip.plug(television);
    start();
    ASSERT_TRUE(nextEvent());

    // Offset 7f is 127 and is filled exactly: 4 header bytes, three blocks of 1 + 31 and one of 1
    // + 26. That makes 3 * 31 + 26 = 119 codes, each 0xff cut to 0x7f.
    Bytes crowded = hex("02 03 7f 00");
    for (const u8 length : {31, 31, 31, 26})
        crowded += Bytes{static_cast<u8>(0x40 | length)} + Bytes(length, 0xff);
    replug(Sii9022::edidWith({crowded}));
    EXPECT_EQ(vics(), Bytes(119, 0x7f));

    // Empty video blocks up to one byte before each offset, and there a block whose payload would lie beyond it.
    u32 seed = 0;
    // The offsets lie on both sides of the limits: inside the header, just behind it, at the end
    // of the 128 bytes and beyond them.
    for (const u8 offset : {1, 4, 5, 110, 126, 127, 128, 255}) {
        // 0x5f and 0x7f announce 31 bytes of payload; 0xe0 announces none, but its kind carries a
        // further tag in the next byte.
        for (const u8 last : {0x5f, 0x7f, 0xe0}) {
            Bytes block = noise(128, ++seed).put(0, Bytes{2, 3, offset});
            // Offset 1 gives 5, so the last block sits right behind the header, and 255 gives 128,
            // so it sits in the last byte. The noise behind it must not turn into codes.
            const size_t end = std::clamp<size_t>(offset, 5, 128);
            std::fill(block.begin() + 4, block.begin() + end, 0x40);
            block[end - 1] = last;
            chip.plug(Sii9022::edidWith({block}));
            chip.edidOffset = 0;
            // This command reads and parses the EDID itself, so the loop has no event to wait for.
            EXPECT_EQ(writeProc(kName, "e"), 1);
            EXPECT_EQ(vics(), Bytes{});
            board.clearLog();
        }
    }
}

TEST_F(Hdmi, OutlivesABouncingCableAFailedStatusReadAndAWithheldBus)
{
    start();
    chip.bouncing = true;
    chip.unplug();
    ASSERT_TRUE(nextEvent());
    // The driver clears the interrupt status ten times and then goes on, although the line has not
    // settled.
    EXPECT_EQ(std::ranges::count(chip.port().writes(), hex("3d 01")), 10);

    // The line has stayed low, so no edge tells of the sink.
    chip.bouncing = false;
    // The first status read after the plugging fails, and the sink must be found all the same.
    chip.port().failNext();
    chip.plug(television);
    ASSERT_TRUE(nextEvent());
    EXPECT_EQ(vics(), hex("10 04 21"));

    replug(Sii9022::edidWith({}));
    chip.grantsDdc = false;
    replug(television);
    EXPECT_TRUE(board.logged("get ddc access failed!"));
    // Without its EDID the sink is taken for HDMI. Just these two bits are compared, so other bits
    // of the register may be set.
    EXPECT_EQ(chip.regs[0x1a] & 0x41, 0x41);
    EXPECT_EQ(vics(), Bytes{});
}

TEST_F(Hdmi, IgnoresAnotherChipAndUnloadsWhileItsTaskWaitsOrReads)
{
    // The driver must leave a chip with another id alone, even with a sink plugged in: no event
    // comes, and the unload sends nothing.
    chip.deviceId = 0xb4;
    chip.plug(Bytes(256));
    start();
    EXPECT_FALSE(nextEvent());
    hdmi.reset();
    chip.port().clear();
    board.unload();
    EXPECT_EQ(chip.port().count(), 0U);

    chip.deviceId = 0xb0;
    start();
    hdmi.reset();
    // From this line on the task is busy with the sink, so the unload meets it at work and must
    // still end within a second.
    ASSERT_TRUE(board.waitForLog("OnHdmiCableConnected"));
    const Time begin = now();
    board.unload();
    EXPECT_LT(now() - begin, 1s);
}

TEST_F(Hdmi, ProcCommands)
{
    // Offset 04 means that there are no data blocks and that a detailed timing follows at once; it
    // is the 1280 x 720 looked for below.
    chip.plug(Sii9022::edidWith({hex("02 03 04 00 01 1d 00 72 51 d0 1e 20 6e 28 55 00 c4 8e 21 00 00 9e")}));
    start();
    ASSERT_TRUE(nextEvent());

    // The write comes before the read of the same register, which is why f1 shows 5a. The last
    // command switches to format 6, which is 720p at 60 Hz.
    for (const char *command : {"w 0x0 0xf1 0x5a\n", "r 0x0 0xf0 0x2", "p", "e", "r 0x2 0x1", "?", "m 0x6"})
        EXPECT_EQ(writeProc(kName, command), static_cast<int>(strlen(command)));
    for (const char *line : {"read: 0xf1 = 0x5a", "f0[ 0],f1[5a],", "640 x 480 @ 60Hz", "Active pixels: 1920",
                             "Aspect Ratio: 16:9", "Active: 1920 x 1080", "Blanking: 280 x 45", "offset 88, width 44",
                             "offset 4, width 5", "Name: Rig monitor\n", "Long Descriptor #1:", "Active: 1280 x 720"})
        EXPECT_TRUE(board.logged(line));

    // The event of the format change, taken before the registers are compared.
    ASSERT_TRUE(nextEvent());
    EXPECT_EQ(setFormat(12), 0);  // still the current one, though 720p is sent
    EXPECT_EQ(chip.regs.slice(4, 4), le16(1650) + le16(750));

    // The first asks for 257 registers, one more than the 256 there are.
    for (const char *command : {"r 0x0 0x0 0x101", "r 0x1 0x1", "w 0x1 0x0 0x0", "w 0x2 0x0 0x0"})
        EXPECT_EQ(writeProc(kName, command), -1) << command;
}

// QEMU's chip shows a monitor that is plugged in, but has no interrupt line and never reports an event.
TEST_F(Hdmi, ReadsTheMonitorBehindQemusOwnChip)
{
    start(8, 254);  // a pin that stays low
    EXPECT_TRUE(board.logged("devId = 0xb0"));
    // The monitor is there at load and is reported once, without an interrupt.
    EXPECT_TRUE(nextEvent());
    EXPECT_FALSE(nextEvent());

    // Cleared so that the lines below come from the two commands and not from the start.
    board.clearLog();
    writeProc(kName, "r 0x0 0x3d 0x1");
    writeProc(kName, "e");
    for (const char *line : {"read: 0x3d = 0x4\n", "Monitor Name: QEMU Monitor\n", "edid no 861 extensions."})
        EXPECT_TRUE(board.logged(line));
    EXPECT_EQ(board.logCount("ERROR"), 0U);
}

using sweep::NotStarted;
using sweep::Unstarted;

// Without its chip, or without a start, the class fails every request of the devices that stay.
const NotStarted kUnstarted[] = {
    NotStarted{"HdmiWithoutItsChip",
               [](Board &board) {
                   // No chip is attached to bus 1, and there is no interrupt pin either.
                   board.configure(zel::ModuleId::Sil9022,
                                   ZEL_Sil9022Cfg{.i2cBus = 1, .resetPin = 252, .intPin = VEM_GPIO_NONE});
               },
               {}},
};

INSTANTIATE_TEST_SUITE_P(Capture, Unstarted, testing::ValuesIn(kUnstarted), Unstarted::name);

}  // namespace
}  // namespace rig
