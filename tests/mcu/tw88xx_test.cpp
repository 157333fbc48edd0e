// The TW88xx controllers: mailbox, alarms and locks, and the flash upgrade.
#include <thread>

#include "tests/chips/tw8836.h"
#include "tests/mcu/mcu_fixture.h"

namespace rig {
namespace {

class McuTw88xx : public McuTest {
protected:
    static constexpr u32 kDisplay = 3;
    static constexpr u32 kAlarms = 4;
    static constexpr u32 kInterruptPin = 112;

    void start(u32 type = kDisplay)
    {
        // The pin number shares its word with the bit 0x1000. The description must be ready before
        // the load.
        describe({onI2c(type, Tw8836::kAddress, 2).put(20, le32(0x1000 | kInterruptPin))});
        board.load();
    }

    // Brings the chip to the point where it takes packets: halted and erased. A failed ASSERT ends
    // only this helper, not the test that called it.
    void startUpgrade(u32 size)
    {
        start();
        control(7);
        ASSERT_TRUE(chip.halted());
        ASSERT_EQ(erase(size), 7);
    }

    static int control(u32 number) { return Device("zelMcu").send(command(number), Request{.type = kDisplay}); }
    // The result is the number of bytes taken, so an erase frame of 3 + 4 bytes gives 7.
    static int write(const Bytes &frame) { return sendData(Device("zelMcu"), 6, kDisplay, frame); }
    static int erase(u32 size) { return write(hex("5a 08 05") + le32(size)); }
    // The header has 10 bytes: two of command, then the index and the data's length with 4 each. A
    // packet of 512 bytes is therefore accepted with 522.
    static Bytes packet(u32 index, const Bytes &data) { return hex("5a 09") + words({index, data.size()}) + data; }
    static Bytes version() { return Device("zelMcu").query(command(18), Bytes(32)).slice(0, 4); }

    // Zeros when there is none.
    static Bytes answer()
    {
        Bytes bytes(4);
        sendData(Device("zelMcu"), 5, kDisplay, bytes);
        return bytes;
    }

    // The answer is fetched only if the frame was taken. An end that is answered comes back
    // unchanged, and it is the sign that the whole image was written.
    static bool endIsAnswered() { return write(hex("5a 0a 00 77")) == 4 && answer() == hex("5a 0a 00 77"); }

    Tw8836 &chip = board.attach<Tw8836>(kBus, Tw8836::kAddress, kInterruptPin);
};

TEST_F(McuTw88xx, SendsEachDisplayRequestAsItsCommand)
{
    start();
    EXPECT_TRUE(board.logged("mcuSoftwareVer: V01 02 03 04 "));
    EXPECT_EQ(board.call("TW8836_setled", 0, 5), 0);
    EXPECT_EQ(board.call("ZEL_tw8836Setled", 5, 0), 0);
    EXPECT_EQ(board.call("ZEL_MCUSetBL", 9, 0), 0);
    EXPECT_EQ(board.call("ZEL_MCUSetBL", 8, 1), -1);
    EXPECT_EQ(Device("zelMisc").send(command(62), Bytes(128)), 0);
    for (const char *text : {"c", "l", "v", "x"})
        EXPECT_EQ(writeProc("zelMcu", text), 1);
    EXPECT_EQ(chip.commands, hex("02 01 09 10 06 06 06 06"));
    EXPECT_TRUE(board.logged("version:1,2,3,4 "));
    EXPECT_EQ(readProc("zelMcu"), "R");

    // Either case of the letter and several spaces are accepted, but a blank after the 0 keeps it
    // from counting as a 0.
    for (const auto &[text, level] : {std::pair{"s", true}, {"S  0", false}, {"s 0 ", true}}) {
        writeProc("zelMcu", text);
        EXPECT_EQ(board.pin(19).level(), level) << text;
    }
}

TEST_F(McuTw88xx, TakesNoOldAcknowledgementForANewOne)
{
    start();
    ASSERT_EQ(board.call("TW8836_setled", 0, 1), 0);
    chip.answers = false;
    const Time before = now();
    EXPECT_EQ(board.call("TW8836_setled", 0, 1), -1);
    EXPECT_TRUE(near(now() - before, 6s));
    // The load sends 02 and 01 and the first call 09. The three others are the attempts of the
    // failed call, about 2 s each.
    EXPECT_EQ(chip.commands, hex("02 01 09 09 09 09"));
}

// Each attempt looks for the answer every 10 ms, and for the last time 100 ms after its request.
TEST_F(McuTw88xx, AnUnansweredVersionRequestWaitsAHundredMillisecondsAnAttempt)
{
    chip.answers = false;
    start();
    // The start asks for the version too, and its unanswered attempts would otherwise be counted.
    chip.commands.clear();
    const Time before = now();
    EXPECT_EQ(Device("zelMcu").send(command(18), Bytes(32)), -1);
    EXPECT_TRUE(waited(now() - before, 300ms));
    EXPECT_EQ(chip.commands, hex("01 01 01"));
}

TEST_F(McuTw88xx, WaitsPastAnEventOfTheControllerForTheAcknowledgement)
{
    start();
    chip.eventBeforeAnswers = hex("07 02");
    EXPECT_EQ(board.call("TW8836_setled", 0, 1), 0);
    // A single 09 shows that the event was not taken for a missing answer, which would have led to
    // another attempt.
    EXPECT_EQ(chip.commands, hex("02 01 09"));
    EXPECT_TRUE(board.logged("[zel] CMD:07\n[zel] DATA: 2\n"));
}

TEST_F(McuTw88xx, ServesAlarmsAndLocks)
{
    chip.answers = false;
    // The load must clear the outputs, so they are all set beforehand.
    chip.general[0x90] = 0xFF;
    start(kAlarms);
    EXPECT_EQ(chip.general[0x90], 0);

    // The second value is the complement of the first, so the two alarms are seen to depend on
    // different input bits.
    for (const auto &[inputs, bits] : {std::pair{0x80, 1U}, {0x7F, 2U}}) {
        chip.general[0x9B] = inputs;
        chip.raise();
        sleep(50ms);
        u32 alarms = 0;
        EXPECT_EQ(board.call("MCU_getAlarm", out(alarms)), 0);
        EXPECT_EQ(alarms, bits);
    }

    chip.general[0x90] = 0x81;
    EXPECT_EQ(board.call("MCU_openDoor", 1, 1), 0);
    EXPECT_EQ(board.call("MCU_openDoor", 2, 1), -1);
    // Lock 1 is bit 3, and the bits already set stay: 0x81 becomes 0x89. Lock 2 is refused and
    // changes nothing.
    EXPECT_EQ(chip.general[0x90], 0x89);
    EXPECT_EQ(board.call("MCU_setAlarm", in(le32(0xFF))), 0);
    EXPECT_EQ(board.call("MCU_openDoor", 0, 0), 0);
    // The two calls together clear bits 7 and 0 and leave lock 1 as it is.
    EXPECT_EQ(chip.general[0x90], 0x08);
    chip.port().failAll();
    EXPECT_EQ(board.call("MCU_openDoor", 0, 1), -1);
}

TEST_F(McuTw88xx, KeepsNothingOfAFailedOpen)
{
    board.pin(kInterruptPin).failInterrupt();
    start();
    // The count below starts after the failed load, so it shows that the refused calls do not
    // touch the bus.
    chip.port().clear();
    EXPECT_FALSE(board.pin(kInterruptPin).isClaimed());
    EXPECT_EQ(board.call("TW8836_setled", 0, 1), -1);
    EXPECT_EQ(erase(1), -1);
    EXPECT_EQ(chip.port().count(), 0U);
}

TEST_F(McuTw88xx, UpgradesTheFlashDespiteRetriesAndOtherCommands)
{
    const Bytes image = noise(778);
    chip.busyReads = 9;
    chip.spoiltPages = 1;
    startUpgrade(image.size());
    EXPECT_EQ(answer(), hex("5a 08 00 0a"));
    // An answer is handed out once; after that there are only zeros.
    EXPECT_EQ(answer(), Bytes(4));

    std::thread other([&] {
        sleep(5ms);
        board.call("TW8836_setled", 0, 1);
    });
    EXPECT_EQ(write(packet(0, image.slice(0, 512))), 522);
    // The last packet holds 778 - 512 = 266 bytes and need not fill its page.
    EXPECT_EQ(write(packet(1, image.slice(512))), 276);
    other.join();
    EXPECT_TRUE(endIsAnswered());
    EXPECT_EQ(board.logCount("crc-16 check error!"), 1U);
    // The image ends 10 bytes into its fourth page, and 246 zeros fill that page up. The erase
    // took one sector of 4096, which leaves 3072 bytes of 0xFF, and the 8192 behind it are
    // untouched.
    EXPECT_TRUE(chip.flash == image + Bytes(246) + Bytes(3072, 0xFF) + Bytes(8192, 0x5C));

    chip.version = hex("05 06 07 08");
    // The version can be read anew only because this ends the halt; the new value shows that the
    // one from the load is not repeated.
    EXPECT_EQ(control(8), 0);
    EXPECT_EQ(version(), hex("05 06 07 08"));
}

TEST_F(McuTw88xx, HaltsOnlyAKnownChipWithAKnownFlash)
{
    start();
    chip.flashId = hex("ef 40 16");
    control(7);
    EXPECT_TRUE(board.logged("8836 flash is not alive!"));
    chip.general[0] = 0x35;
    control(7);
    EXPECT_TRUE(board.logged("8836 is not alive!"));
    EXPECT_FALSE(chip.halted());
}

TEST_F(McuTw88xx, NeverAnswersAFailedEraseOrAWrongCrc)
{
    startUpgrade(5000);
    // 5000 bytes reach into a second sector of 4096, so two are erased and the third keeps its
    // 0x5C.
    EXPECT_TRUE(chip.flash == Bytes(8192, 0xFF) + Bytes(4096, 0x5C));
    for (const int stuck : {0x20, 0x06}) {
        chip.stuckOn = stuck;
        EXPECT_EQ(erase(256), -1);
        EXPECT_EQ(answer(), Bytes(4));
        EXPECT_FALSE(endIsAnswered());
    }
    chip.stuckOn = -1;
    // One byte more than 2 MiB is refused.
    EXPECT_EQ(erase(0x200001), -1);
    EXPECT_FALSE(endIsAnswered());

    ASSERT_EQ(erase(256), 7);
    // A page is tried six times. With six spoilt tries the packet fails, and the end of the image
    // is refused however often it is sent.
    chip.spoiltPages = 6;
    EXPECT_EQ(write(packet(0, Bytes(256, 0x11))), -1);
    EXPECT_EQ(board.logCount("crc-16 check error!"), 6U);
    EXPECT_FALSE(endIsAnswered());
    EXPECT_FALSE(endIsAnswered());
}

TEST_F(McuTw88xx, NeverAnswersAnImageThatARepeatedFirstPacketPushedOn)
{
    const Bytes image = noise(512);
    startUpgrade(image.size());
    ASSERT_EQ(write(packet(0, image.slice(0, 256))), 266);
    // A repeated packet 0 is accepted but is written behind the first one. It takes the place of
    // the second half, so packet 1 no longer fits into the 512 bytes.
    ASSERT_EQ(write(packet(0, image.slice(0, 256))), 266);
    EXPECT_EQ(write(packet(1, image.slice(256))), -1);
    EXPECT_TRUE(chip.flash.slice(0, 512) == image.slice(0, 256) + image.slice(0, 256));
    EXPECT_FALSE(endIsAnswered());

    // Without a restart, a packet that does not fit changes nothing.
    ASSERT_EQ(erase(image.size()), 7);
    ASSERT_EQ(write(packet(0, image.slice(0, 256))), 266);
    // Only 256 bytes are left for these 512. The refusal does not use up index 1, so the right
    // packet 1 is still taken.
    EXPECT_EQ(write(packet(1, image)), -1);
    EXPECT_EQ(write(packet(1, image.slice(256))), 266);
    EXPECT_TRUE(endIsAnswered());
    EXPECT_TRUE(chip.flash.slice(0, 512) == image);
}

TEST_F(McuTw88xx, RefusesFramesThatDoNotFitTheImage)
{
    const Bytes page = noise(256);
    startUpgrade(1024);
    ASSERT_EQ(write(packet(0, page)), 266);
    ASSERT_EQ(write(packet(1, page)), 266);
    chip.port().clear();

    // With 512 of 1024 bytes written, index 2 is next, so 1 and 3 are refused. 300 bytes would fit
    // but neither fill whole pages nor end the image, and 768 would reach 1280. The length of ~0U
    // would wrap round to 9 if the header's 10 were added in 32 bits.
    for (const Bytes &frame : {packet(1, page), packet(3, page), packet(2, noise(300)), packet(2, noise(768)),
                               packet(2, {}), packet(2, page).slice(0, 265), packet(2, page).put(6, le32(~0U)),
                               hex("5a 09 02 00"), hex("5a 08 05 00"), hex("5a 0b 00 00"), hex("5b 0a 00 00")})
        EXPECT_EQ(write(frame), -1) << frame;
    EXPECT_EQ(chip.port().count(), 0U);
    EXPECT_FALSE(endIsAnswered());
}

// The outputs are read, changed and written back, so a failed read must not be written back.
TEST_F(McuTw88xx, TurnsNoLockFromAFailedRead)
{
    chip.answers = false;
    start(kAlarms);
    // The load clears this register, so the value has to be set after it.
    chip.general[0x90] = 0x81;
    board.clearLog();
    chip.port().failNth(3);  // after the page's write and check
    EXPECT_EQ(board.call("MCU_openDoor", 1, 1), -1);
    EXPECT_TRUE(board.logged("VEM_i2cTransfer failed, addr=0x90."));
    EXPECT_EQ(chip.general[0x90], 0x81);
}

}  // namespace
}  // namespace rig
