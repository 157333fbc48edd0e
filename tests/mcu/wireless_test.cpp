// The firmware upgrade of the wireless microcontroller.
#include "tests/chips/wireless_mcu.h"
#include "tests/mcu/mcu_fixture.h"

namespace rig {
namespace {

// Runs the firmware upgrade, command 36, against simulated wireless microcontrollers on one serial
// port. WirelessTest describes the line at 9600 baud, stores a 64-byte header and a 250-byte image
// as the firmware file, and scripts in packetsToAsk which packets the boot loader requests. An
// upgrade reads the version, changes the baud rate, announces the image and then serves the
// packets asked for. The tests compare the chip's flash and requests, and check that the line is
// back at 9600 after success and failure alike.
constexpr const char *kPort = "/dev/ttyS1";

// The generic microcontroller, with the wireless one behind it on the same line. Frames that start 'Z' 'V' are for
// the wireless one.
class GenericAndWirelessMcu : public WirelessMcu, public McuFirmware {
public:
    // Data arrives in arbitrary pieces, so it gathers in pending until a whole frame is there.
    // Three bytes are needed to tell the length. Both kinds count differently: 5a 56 03 is 3 + 4 =
    // 7 bytes long, with one length byte, and 5a 00 02 is 2 + 5 = 7, with two. Several frames in
    // one piece are handled in turn.
    void onReceive(ByteView data) override
    {
        pending += data;
        while (pending.size() >= 3) {
            const bool wireless = pending[1] == 'V';
            const size_t length = wireless ? pending[2] + 4U : (pending[1] << 8 | pending[2]) + 5U;
            if (pending.size() < length)
                return;
            const Bytes unit = pending.slice(0, length);
            pending = pending.slice(length);
            if (wireless)
                WirelessMcu::onReceive(unit);
            else
                send(onFrame(unit));
        }
    }

private:
    Bytes pending;
};

// Once it has answered the baud change, the name of its port is a plain file, which cannot be set up as a line.
class PortGoesAtBaudChange : public WirelessMcu {
public:
    // The answer goes out first, so the driver gets as far as opening the port again at the new
    // rate. Byte 4 of a request is its command. exchange runs just for the baud change and returns
    // true once, so the port is replaced a single time.
    void onReceive(ByteView data) override
    {
        WirelessMcu::onReceive(data);
        if (!requests.empty() && requests.back()[4] == 0x45 && std::exchange(portThere, false)) {
            unlink(kPort);
            writeFile(kPort, "");
        }
    }

private:
    bool portThere = true;
};

// On the link of its own, or with the generic microcontroller and its threads in front.
template <typename Chip, u32 kWireless>
class WirelessTest : public McuTest {
protected:
    static constexpr u32 kType = 2;
    static constexpr const char *kPath = "/usr/data/wireless_mcu.bin";

    // The members below are initialised before this body runs, so the chip is attached before the
    // load, and header and image exist when the file is written.
    WirelessTest()
    {
        describe({onSerial(kType).put(12, le32(9600)).put(44, le32(kWireless))});
        board.load();
        writeFile(kPath, header + image);
        chip.packetsToAsk = {0, 1, 2};
    }

    static int upgrade() { return Device("zelMcu").send(command(36), Request{.type = kType}); }

    Chip &chip = board.attach<Chip>(kPort);
    // The six bytes from 17 on are sent along in request 42. The 27 characters from 23 on are the
    // version text, 19 of them before "V2.00.00".
    const Bytes header = Bytes(64).put(17, hex("01 02 03 04 05 06") + ascii("0123456789abcdefghiV2.00.00"));
    const Bytes image = noise(250);
};

using McuWireless = WirelessTest<WirelessMcu, 1>;
using McuWirelessBehindGeneric = WirelessTest<GenericAndWirelessMcu, 0>;
using McuWirelessLosingItsPort = WirelessTest<PortGoesAtBaudChange, 1>;

TEST_F(McuWireless, DeliversTheImageThoughPacketsAreAskedForAgain)
{
    // Packets 0 and 1 are asked for one and two times more, which gives the three "] again" lines
    // below.
    chip.packetsToAsk = {0, 0, 1, 1, 1, 2};
    ASSERT_EQ(upgrade(), 0);

    // Three packets of 100 bytes carry the 250 bytes, with 50 zeros at the end.
    EXPECT_EQ(chip.flash, image + Bytes(50));
    EXPECT_EQ(Frames(chip.requests.begin(), chip.requests.begin() + 4),
              frames("5a 56 03 01 18 00 cc | 5a 56 04 02 15 00 00 cb | 5a 56 0a 08 45 00 00 04 00 00 00 00 00 0b |"
                     "5a 56 0e 0c 42 00 01 02 03 04 05 06 00 00 00 00 00 21"));
    // The second length, 6d, is 109: nine bytes of packet header, with the packet number 00 02 in
    // them, and 100 of data.
    EXPECT_EQ(chip.requests.back().slice(0, 14), hex("5a 56 6f 6d 43 00 00 02 00 00 00 00 00 00"));
    EXPECT_EQ(board.logCount("] again"), 3U);
    EXPECT_TRUE(board.logged("MCU VER[V1.00.00]"));
    EXPECT_EQ(chip.upgradeBaud, 115200U);
    EXPECT_EQ(chip.baud(), 9600U);
}

TEST_F(McuWireless, RepeatsUnansweredRequestsAndServesTheLargestPackets)
{
    // An empty answer is silence, so the first 15 and the first 42 go unanswered and have to be
    // sent again.
    chip.nextAnswer = {{0x15, {}}, {0x42, {}}};
    // 241 is the most that is served, as f2, 242, is refused further down. Two packets make 482
    // bytes, 250 + 232.
    chip.packetSize = 241;
    chip.packetsToAsk = {0, 1};
    EXPECT_EQ(upgrade(), 0);
    EXPECT_EQ(chip.flash, image + Bytes(232));
}

// The image takes packets 0 to 2.
TEST_F(McuWireless, GivesUpOnABootLoaderThatAsksForNothingNew)
{
    // Appends more packets, each step above the one before: step 0 repeats the last one, and step
    // 1 runs past the end, so asking({0, 1, 2}, 49, 1) ends at packet 51.
    const auto asking = [](std::vector<u16> packets, u32 more, u16 step) {
        for (u32 count = 0; count < more; ++count)
            packets.push_back(packets.back() + step);
        return packets;
    };
    const std::tuple<std::vector<u16>, int, const char *> cases[] = {
        {asking({0}, 49, 0), 0, "the same packet 49 times more"},
        {asking({0}, 50, 0), -1, "the same packet 50 times more"},
        {asking({0, 1, 2}, 49, 1), 0, "49 packets past the end"},
        {asking({0, 1, 2}, 50, 1), -1, "50 packets past the end"},
    };
    for (const auto &[packets, result, what] : cases) {
        chip.packetsToAsk = packets;
        EXPECT_EQ(upgrade(), result) << what;
        EXPECT_EQ(chip.baud(), 9600U);
    }
    EXPECT_EQ(board.logCount("wait request upgrade err"), 2U);
}

TEST_F(McuWireless, LeavesTheFirmwareAloneWithoutANewFile)
{
    // The chip now reports the very version in the file, so there is nothing to do, which counts
    // as success.
    chip.version = header.slice(23, 27);
    EXPECT_EQ(upgrade(), 0);
    // One byte short of a whole header.
    writeFile(kPath, header.slice(0, 63));
    EXPECT_EQ(upgrade(), -1);
    removeFile(kPath);
    EXPECT_EQ(upgrade(), -1);
    // One version request for each of the three tries and nothing after it, so the chip is not
    // disturbed when the file is of no use.
    EXPECT_EQ(chip.requests, Frames(3, hex("5a 56 03 01 18 00 cc")));
}

TEST_F(McuWireless, FailsOnABadAnswerAndPutsTheLineBack)
{
    Bytes chatter;
    // Fifty frames with another command use up the patience for an answer, so the good 44 that
    // follows them comes too late.
    for (int count = 0; count < 50; ++count)
        chatter += WirelessMcu::frame(0x77, {});
    const std::tuple<u8, Bytes, const char *> cases[] = {
        {0x18, {}, "read mcu version err"},
        {0x18, hex("5a 56 7c") + Bytes(125), "read mcu version err"},
        {0x45, WirelessMcu::frame(0x45, hex("00 00 02")), "baud set failed"},
        {0x43, hex("5a 56 04 02 44 00 01 00"), "check error"},
        {0x43, hex("5a 56 04 02 44"), "read frame data error"},
        {0x43, WirelessMcu::frame(0x43, hex("00 00 01 00 00 00 00 f2")), "length too large"},
        {0x43, WirelessMcu::frame(0x44, hex("00 02")), "upgrade not correct."},
        {0x43, chatter + WirelessMcu::frame(0x44, hex("00 01")), "wait request upgrade err"},
    };
    for (const auto &[request, answer, line] : cases) {
        board.clearLog();
        chip.nextAnswer[request] = answer;
        EXPECT_EQ(upgrade(), -1) << line;
        EXPECT_TRUE(board.logged(line));
        EXPECT_EQ(chip.baud(), 9600U);
    }
    // Each bad answer was given once, so the same chip can now be upgraded after all those
    // failures.
    EXPECT_EQ(upgrade(), 0);
    EXPECT_EQ(board.callInternal("MCU_syncMcu"), 0);
}

TEST_F(McuWirelessBehindGeneric, TakesTheLineFromTheReceiveThreadAndGivesItBack)
{
    ASSERT_EQ(temperature(), 25);
    ASSERT_EQ(upgrade(), 0);
    EXPECT_EQ(chip.flash, image + Bytes(50));
    // Requests 18, 15, 45 and 42, and 43 for each of three packets. The base is named because both
    // bases have requests.
    EXPECT_EQ(chip.WirelessMcu::requests.size(), 7U);
    EXPECT_EQ(chip.baud(), 9600U);

    sleep(1s);  // the receive thread looks every second whether the upgrade is over
    EXPECT_EQ(temperature(), 25);
}

TEST_F(McuWirelessLosingItsPort, EndsWithoutALineAndRefusesWhatNeedsOne)
{
    EXPECT_EQ(upgrade(), -1);
    EXPECT_EQ(board.logCount("no unlocked_ioctl method!!!"), 2U);  // at 115200, and again at the old rate
    EXPECT_EQ(board.callInternal("MCU_syncMcu"), -1);
    // The lost line stays lost: this upgrade already fails at the version.
    EXPECT_EQ(upgrade(), -1);
    EXPECT_TRUE(board.logged("read mcu version err"));
}

}  // namespace
}  // namespace rig
