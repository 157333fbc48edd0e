// The generic microcontroller on I2C.
#include <thread>

#include "tests/chips/alarm_extension.h"
#include "tests/mcu/mcu_fixture.h"

namespace rig {
namespace {

class McuI2c : public McuTest {
protected:
    static constexpr u32 kType = 1;

    McuI2c() { describe({onI2c(kType)}); }

    Device start()
    {
        board.load();
        chip.requests.clear();
        return Device("zelMcu");
    }

    I2cMcu &chip = board.attach<I2cMcu>(kBus, I2cMcu::kAddress);
};

TEST_F(McuI2c, SendsEachCommandAsItsFrame)
{
    const Device mcu = start();
    EXPECT_TRUE(board.logged("[zel] read mcu reset dsp status:0x03\n"));
    EXPECT_TRUE(board.logged("[zel] mcuSoftwareVer: V02 07 00 00 \n"));

    EXPECT_EQ(board.call("MCU_powerCtrl", 0x105, 1), 0);
    EXPECT_EQ(board.callInternal("MCU_heaterOpen", 3), 0);
    EXPECT_EQ(mcu.send(command(2), 0U), 0);
    EXPECT_EQ(board.callInternal("MCU_syncMcu"), 0);
    EXPECT_EQ(board.call("MCU_shutdown"), 0);
    EXPECT_EQ(board.call("MCU_setAlarm", in(hex("01 02 03 04"))), 0);
    EXPECT_EQ(board.call("MCU_setAlarmPirThr", in(Bytes(16).put(4, hex("11 22")))), 0);

    EXPECT_EQ(chip.requests, frames("5a 00 04 40 00 05 01 a4 aa | 5a 00 02 02 03 61 aa | 5a 00 02 03 00 5f aa |"
                                    "5a 00 02 0b 00 67 aa | 5a 00 02 24 00 80 aa | 5a 00 06 2a 00 01 02 03 04 94 aa |"
                                    "5a 00 03 28 22 11 b8 aa"));
}

TEST_F(McuI2c, ReportsWhatTheRepliesHold)
{
    const Device mcu = start();
    chip.answers[1] = hex("01 f6");
    chip.answers[34] = hex("01");
    chip.answers[41] = hex("a5");
    chip.answers[48] = hex("02 09");

    EXPECT_EQ(temperature(1), -10);
    Bytes key = words({2, 0});
    EXPECT_EQ(board.call("MCU_getKey", out(key)), 0);
    EXPECT_EQ(key, words({2, 9}));
    EXPECT_EQ(chip.requests, frames("5a 00 02 01 01 5e aa | 5a 00 03 30 00 02 8f aa"));

    Bytes alarms(4);
    EXPECT_EQ(board.call("MCU_getAlarm", out(alarms)), 0);
    EXPECT_EQ(alarms, hex("a5 00 00 00"));
    EXPECT_EQ(mcu.query(command(3), Bytes(160, 0xEE)), Bytes(160).put(0, le32(-10)).put(16, words({1, 0x50})));
    EXPECT_EQ(mcu.query(command(18), Bytes(32, 0xEE)), Bytes(32).put(0, hex("02 07")));
    EXPECT_EQ(mcu.query(command(25), Bytes(16, 0xEE)), words({1, 0, 0, 0}));
}

TEST_F(McuI2c, FailsOnlyTheRequestWhoseReplyIsBad)
{
    const std::pair<Bytes, const char *> cases[] = {
        {{}, "magic error 255"},
        {hex("5a 00 03 81 00 63 00 aa"), "checkSum error 0, 65"},
        {hex("5a 00 1d 81 00 63"), "length error 29"},
        {hex("5a ff ff 81 00 63"), "length error 65535"},
    };
    start();
    for (const auto &[reply, line] : cases) {
        chip.nextAnswer = reply;
        EXPECT_EQ(temperature(), std::nullopt) << line;
        EXPECT_TRUE(board.logged(line));
        EXPECT_EQ(temperature(), 25);
    }
    for (const auto &[nth, line] : {std::pair{1, "Fail to write"}, {2, "Fail to read\n"}}) {
        chip.port().failNth(nth);
        EXPECT_EQ(temperature(), std::nullopt);
        EXPECT_TRUE(board.logged(line));
        EXPECT_EQ(temperature(), 25);
    }

    chip.nextAnswer = McuFirmware::frame(Bytes(28).put(0, hex("81 00 30")));
    EXPECT_EQ(temperature(), 0x30) << "the longest reply, whose end byte is cut off";
    chip.nextAnswer = McuFirmware::frame(hex("a9 01"));
    EXPECT_EQ(temperature(), 0x30) << "the reply to another command leaves the last reading";
}

TEST_F(McuI2c, FeedsTheWatchdogUntilFourFeedsInARowFail)
{
    start();
    sleep(12s);
    ASSERT_EQ(chip.feeds.size(), 2U);
    EXPECT_TRUE(near(chip.feeds[1] - chip.feeds[0], 11s));
    EXPECT_EQ(chip.port().transfers().back().written, hex("5a 00 02 0f 00 6b aa"));

    for (int round = 0; round < 2; ++round) {
        chip.port().failNext(3);
        sleep(44s);
    }
    EXPECT_EQ(chip.feeds.size(), 4U);
    EXPECT_EQ(board.logCount("mcu die!"), 0U);

    chip.port().failNext(4);
    sleep(70s);
    EXPECT_EQ(chip.feeds.size(), 4U);
    EXPECT_EQ(board.logCount("mcu die!"), 1U);
    EXPECT_EQ(temperature(), 25);
}

TEST_F(McuI2c, KeepsOtherCommandsOutOfAnExchange)
{
    start();
    chip.port().slow(20ms);
    std::thread other([&] {
        sleep(10ms);
        writeProc("zelMcu", "11 0");
    });
    EXPECT_EQ(temperature(), 25);
    other.join();
    EXPECT_EQ(chip.requests.size(), 2U);
}

TEST_F(McuI2c, UploadsAnImageByteForByte)
{
    const Device mcu = start();
    const Bytes image = noise(8 * 4096 + 300);

    ASSERT_EQ(mcu.send(command(7), Request{.type = kType, .len = image.size()}), 0);
    EXPECT_EQ(temperature(), std::nullopt);
    const size_t feeds = chip.feeds.size();
    for (size_t done = 0; done < image.size(); done += 4096)
        ASSERT_EQ(sendData(mcu, 6, kType, image.slice(done, std::min<size_t>(4096, image.size() - done))), 0);
    EXPECT_EQ(chip.feeds.size(), feeds);
    ASSERT_EQ(mcu.send(command(8), Request{.type = kType}), 0);

    EXPECT_TRUE(chip.image == image + Bytes(84));
    EXPECT_EQ(chip.blockNumbers.slice(253), hex("fe ff 01 02 03 04"));
    EXPECT_EQ(chip.requests, frames("5a 00 02 0c 00 68 aa | 5a 00 02 14 00 70 aa"));
    EXPECT_TRUE(waitUntil([&] { return chip.feeds.size() > feeds; }, 2s));
}

TEST_F(McuI2c, EndsTheUploadAtARefusedBlock)
{
    const Device mcu = start();
    ASSERT_EQ(mcu.send(command(7), Request{.type = kType}), 0);
    chip.nextAnswer = hex("15");

    EXPECT_EQ(sendData(mcu, 6, kType, noise(300)), -1);
    EXPECT_TRUE(board.logged("fail to ack,ack=15"));
    EXPECT_EQ(chip.blockNumbers, hex("01"));
    EXPECT_EQ(temperature(), 25);
}

TEST_F(McuI2c, TakesDecimalCommandsFromTheProcFile)
{
    start();
    for (const char *text : {"\n1 0", "11", "11 0 x", "11 0x1", "11 99999999999"})
        EXPECT_EQ(writeProc("zelMcu", text), -1) << text;
    EXPECT_EQ(chip.requests, Frames{});

    EXPECT_EQ(writeProc("zelMcu", "-t0 64 0 261 1\n7"), 16);
    EXPECT_GT(writeProc("zelMcu", "9 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"), 0);
    EXPECT_EQ(chip.requests, frames("5a 00 04 40 00 05 01 a4 aa |"
                                    "5a 00 10 09 01 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e dd aa"));
}

TEST_F(McuI2c, SkipsAnUnknownSubtypeAndASecondGenericDescriptor)
{
    auto &other = board.attach<I2cMcu>(kBus, 0x2B);
    describe({onI2c(3, 0x2B, 5), onI2c(kType), onI2c(4, 0x2B)});
    const Device mcu = start();

    EXPECT_TRUE(board.logged("not support type."));
    EXPECT_EQ(other.port().count(), 0U);
    EXPECT_EQ(temperature(), std::nullopt) << "the first position has no link";
    EXPECT_EQ(mcu.send(command(8), Request{.type = 4}), 0);
    EXPECT_EQ(chip.requests.size(), 0U);
    EXPECT_EQ(mcu.send(command(8), Request{.type = kType}), 0);
    EXPECT_EQ(chip.requests.size(), 1U);
}

TEST_F(McuI2c, FailsEveryOperationOfALinkThatDidNotOpen)
{
    describe({onI2c(kType).put(8, le32(77))});
    const Device mcu = start();

    EXPECT_TRUE(board.logged("MCUI2C_open is fail!"));
    EXPECT_EQ(temperature(), std::nullopt);
    EXPECT_EQ(board.call("MCU_powerCtrl", 1, 1), -1);
    EXPECT_EQ(sendData(mcu, 6, kType, noise(4)), -1);
    EXPECT_EQ(writeProc("zelMcu", "11 0"), -1);
}

// The status record carries the battery's last reading; when it cannot be read afresh, nothing goes out.
TEST_F(McuI2c, FailsTheStatusWhenTheBatteryCannotBeRead)
{
    const Device mcu = start();
    ASSERT_EQ(mcu.query(command(3), Bytes(160)).slice(16, 8), words({1, 0x50}));
    chip.answers[33] = hex("00 20");

    // The temperature's write and read come first.
    for (const auto &[nth, line] : {std::pair{3, "Fail to write"}, {4, "Fail to read\n"}}) {
        board.clearLog();
        chip.port().failNth(nth);
        Bytes status(160, 0xEE);
        EXPECT_EQ(mcu.ioctl(command(3), status.data()), -1) << line;
        EXPECT_EQ(status, Bytes(160, 0xEE));
        EXPECT_TRUE(board.logged(line));
        EXPECT_TRUE(board.logged("Fail to get battery status!"));
        EXPECT_TRUE(board.logged("GetBatteryInfo failed !"));
    }
    EXPECT_EQ(mcu.query(command(3), Bytes(160)).slice(16, 8), words({0, 0x20}));
}

TEST_F(McuI2c, AVersionThatCannotBeReadAtTheStartEndsTheWalk)
{
    auto &alarms = board.attach<AlarmExtensionMcu>(kBus, 0x30);
    describe({onI2c(5, 0x30, 3), onI2c(kType)});
    alarms.port().failNext();
    start();
    EXPECT_TRUE(board.logged("MCUI2C get softVersion fail!"));
    EXPECT_EQ(chip.port().count(), 0U) << "the next descriptor is not started";
}

TEST_F(McuI2c, TheStopWaitsForACallFromOutsideAndNoLonger)
{
    // When the kernel logged the first line that holds the text, by the log's clock.
    const auto loggedAt = [this](std::string_view text) {
        const std::string log = board.wholeLog();
        const size_t found = log.find(text);
        EXPECT_NE(found, std::string::npos) << text;
        const size_t line = found == std::string::npos ? 0 : log.rfind('\n', found) + 1;
        unsigned long long seconds = 0;
        unsigned long long microseconds = 0;
        std::sscanf(log.c_str() + line, "[%llu.%llu]", &seconds, &microseconds);
        return std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds);
    };

    start();
    chip.port().slow(100ms);
    chip.port().failNth(2);  // the call ends with the line that its failed reading gives
    std::thread caller([&] { EXPECT_EQ(temperature(), std::nullopt); });
    sleep(50ms);
    // The class's stop, as the unload makes it. The driver stays loaded, for the caller, who holds no reference to
    // it as another module would, is still in its code when it wakes the stop.
    const Time before = now();
    EXPECT_EQ(board.callInternal("ZEL_mcuStop"), 0);
    EXPECT_GT(now() - before, 100ms);
    caller.join();
    // The stop deletes the class's proc file as soon as it has closed.
    const auto closedAfter = loggedAt("JOQ_kProcDelFile:zelMcu OK!") - loggedAt("Fail to readTemp");
    EXPECT_GE(closedAfter, 0us);
    EXPECT_LT(closedAfter, 1ms);
}

}  // namespace
}  // namespace rig
