// The generic microcontroller on a serial line.
#include <filesystem>
#include <fstream>

#include "tests/mcu/mcu_fixture.h"
#include "tests/platform/joq_fixture.h"

namespace rig {
namespace {

// Runs the driver against a simulated microcontroller on /dev/ttyS1 and checks the bytes on the
// line, the results callers get and the log. start describes one device, loads the board and hands
// back the opened class device. Replies are scripted on chip: answers holds them by command
// number, nextAnswer replaces the next one, latency delays them, and send puts bytes on the line
// unasked. A reply carries its request's command with the top bit set, so 81 answers 01 and a9
// answers 29, and several tests mix such frames to see which request takes them.
class McuUart : public McuTest {
protected:
    static constexpr u32 kType = 2;

    Device start(const Bytes &descriptor = onSerial(kType))
    {
        describe({descriptor});
        board.load();
        // Loading already talks to the chip. With those requests dropped, a test can compare
        // chip.requests with just what it caused itself.
        chip.requests.clear();
        return Device("zelMcu");
    }

    // Pins 4 and 5 get functions 2 and 3, and pin 6 is the transceiver's.
    static Bytes withPins(u16 mode)
    {
        // The two pin numbers fill bytes 28 to 35. Mode, transceiver pin and the two functions are
        // 16 bits each, at 36, 38, 40 and 42.
        return onSerial(kType).put(28, words({4, 5}) + le16(mode) + le16(6) + le16(2) + le16(3));
    }

    // A thread of the driver's kind, which runs the job.
    Address startThread(const Job &job, u32 schedClass = JOQ_SCHED_NORMAL, int priority = 0)
    {
        // The thread works on the caller's job through a pointer, so the job must outlive it: both
        // callers delete the thread before their job goes out of scope.
        Address thread = 0;
        const int result = board.call("JOQ_thrCreate",
                                      in(JOQ_ThrParams{nullptr, std::bit_cast<JOQ_Callback>(board.address("probeJob")),
                                                       job.pointer(), schedClass, priority}),
                                      out(thread));
        EXPECT_EQ(result, 0);
        return thread;
    }
    // The class's proc command "1 0".
    Job temperatureRequest()
    {
        board.provide("joq_probe");
        const Bytes request = hex("31 20 30");  // "1 0"
        return Job(
            {.function = board.address("handleProcWrite"),
             .arguments = {kernelCopy(request), static_cast<u32>(request.size()), board.address("gMcuProcOps")}});
    }

    // Attached while the fixture is built, so the chip is on the line before start loads the
    // driver.
    SerialMcu &chip = board.attach<SerialMcu>("/dev/ttyS1");
};

// From now on a thread of the kernel, known by its name, runs at a real-time priority.
void raiseToRealTime(const std::string &name, int priority)
{
    // A kernel thread has a numbered directory of its own in /proc. The first one whose comm
    // equals name is raised. getline drops the newline, so the comparison is exact, and an entry
    // that vanishes meanwhile fails to read and is passed over.
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        std::string comm;
        if (std::isdigit(entry.path().filename().string()[0]) != 0 &&
            std::getline(std::ifstream(entry.path() / "comm"), comm) && comm == name) {
            const sched_param wanted{.sched_priority = priority};
            if (sched_setscheduler(std::stoi(entry.path().filename()), SCHED_FIFO, &wanted) != 0)
                throw std::system_error(errno, std::generic_category(), "raise " + name);
            return;
        }
    }
    throw std::runtime_error("no thread " + name);
}

TEST_F(McuUart, SetsTheLineUpAndRefusesWhatItCannotDo)
{
    // Bytes 12 to 27 hold baud rate, stop bits, parity and data bits, 32 bits each. The refusals
    // below go through the same fields.
    start(onSerial(kType).put(12, words({19200, 2, 1, 7})));
    const termios settings = chip.settings();
    EXPECT_EQ(chip.baud(), 19200U);
    EXPECT_EQ(settings.c_cflag & (CSTOPB | PARODD | CLOCAL | CREAD), tcflag_t{CSTOPB | PARODD | CLOCAL | CREAD});
    // Frames are binary, so the line must not rewrite or swallow bytes: ICRNL would turn 0d into
    // 0a, IXON would eat 11 and 13, and ISTRIP would clear the top bit that marks a reply.
    EXPECT_EQ(settings.c_iflag & (IXON | ICRNL | ISTRIP | INPCK | IGNPAR), tcflag_t{INPCK | IGNPAR});
    EXPECT_EQ(settings.c_oflag | settings.c_lflag, 0U);
    EXPECT_TRUE(board.logged("[zel] read mcu reset dsp status:0x03\n"));

    // A plain file can be opened but takes no terminal ioctl. Port number 9, in byte 8 of the
    // descriptor, leads to it.
    writeFile("/dev/ttyS9", "");
    const std::tuple<size_t, u32, const char *> cases[] = {
        {8, 77, "open ttyS(AMA)77 error"},     {8, 9, "no unlocked_ioctl method!!!"},
        {12, 600, "unsupported baudrate 600"}, {16, 0, "unsupported stop bits 0"},
        {20, 3, "unsupported parity 3"},       {24, 4, "unsupported data bits 4"},
    };
    for (const auto &[offset, value, line] : cases) {
        board.unload();
        // Mode 1 gives the driver pin 6 to use, so the check below means that a failed start
        // leaves it unclaimed. The offsets all lie before byte 28, so the pin fields stay intact.
        start(withPins(1).put(offset, le32(value)));
        EXPECT_TRUE(board.logged(line));
        // Polled, as the port need not be closed yet when start returns.
        EXPECT_TRUE(waitUntil([&] { return !chip.isOpen(); }));
        EXPECT_FALSE(board.pin(6).isClaimed());
        EXPECT_EQ(temperature(), std::nullopt);
    }
    removeFile("/dev/ttyS9");
}

TEST_F(McuUart, ReportsWhatTheRepliesHold)
{
    // Port 1 has link bits 0 and 1, port 3 has bit 4 and one that no word has.
    const Device mcu = start(onSerial(kType).put(176, words({2, 1, 2, 0, 1})).put(336, words({3, 2, 4, 33})));
    // The second byte alone is the temperature, as a signed 8-bit number: 0xf6 is 246 - 256 = -10.
    // Read as 16 bits, 00 f6 would give 246.
    chip.answers[1] = hex("00 f6");
    chip.answers[41] = hex("0d");
    chip.answers[49] = hex("02");

    EXPECT_EQ(temperature(), -10);
    // The first word has bits 1 and 3 set for the two described ports. The reply 02 has bit 1 set,
    // which is one of port 1's link bits and enough for it, while port 3's bit 4 is clear: so the
    // second word is 0b0010.
    EXPECT_EQ(mcu.query(command(27), Bytes(8)), words({0b1010, 0b0010}));
    // The checksum is the low byte of the sum of all that precedes it: 5a + 00 + 02 + 01 + 00 =
    // 5d, and 5a + 00 + 02 + 31 + ff = 18c, sent as 8c.
    EXPECT_EQ(chip.requests, frames("5a 00 02 01 00 5d aa | 5a 00 02 31 ff 8c aa"));
    u32 value = 0;
    EXPECT_EQ(board.call("MCU_getAlarm", out(value)), 0);
    EXPECT_EQ(value, 0x0DU);
    EXPECT_EQ(board.call("MCU_getAdcVavlue", out(value)), 0);
    EXPECT_EQ(value, 0x1234U);
    EXPECT_EQ(writeProc("zelMcu", "52 0"), 4);
    // 4660 is 0x1234. A count of one means that the call above, which read the same value, did not
    // print it.
    EXPECT_EQ(board.logCount("[zel] read mcu adc value: 4660\n"), 1U);

    // Versions of two to four bytes are taken and the rest of the buffer reads as zero. Five bytes
    // are refused, and the 0xEE filler shows that a refusal leaves the caller's buffer untouched.
    for (const char *version : {"01 02 03 04", "05 06 07", "08 09"}) {
        chip.answers[19] = hex(version);
        EXPECT_EQ(mcu.query(command(18), Bytes(32)), Bytes(32).put(0, hex(version)));
    }
    chip.answers[19] = hex("01 02 03 04 05");
    EXPECT_EQ(mcu.refuse(command(18), Bytes(32, 0xEE)), Bytes(32, 0xEE));
    EXPECT_TRUE(board.logged("mcu ver format error"));
}

TEST_F(McuUart, FailsOnlyTheRequestWhoseReplyIsBadOrMissing)
{
    // The replies break off or go wrong one step later each time. The good frame would be 5a 00 03
    // 81 00 63 41 aa, where 03 counts the command and its data and 41 is the sum. A wrong sum and
    // a wrong tail both end in "check error".
    const std::pair<const char *, const char *> cases[] = {
        {"", "JOQ_queGet hAckMsgDataQue fail"},     {"5a 00", "read data len error"},
        {"5a 00 00", "read data len = 0 error"},    {"5a 00 1c 81 00 63", "read data len = 28 error"},
        {"5a 00 03 81", "read data error"},         {"5a 00 03 81 00 63 41", "read tail error"},
        {"5a 00 03 81 00 63 40 aa", "check error"}, {"5a 00 03 81 00 63 41 ab", "check error"},
    };
    start();
    for (const auto &[reply, line] : cases) {
        board.clearLog();
        chip.nextAnswer = hex(reply);
        EXPECT_EQ(temperature(), std::nullopt) << reply;
        EXPECT_TRUE(board.logged(line));
        // nextAnswer serves one request, so this one gets the chip's usual 25. A fault must not
        // leave bytes behind that spoil it.
        EXPECT_EQ(temperature(), 25) << reply;
    }

    // 27 is the longest length taken, as 28 is refused above. The data is full of 5a, the start
    // byte, so a receiver that looked for a start inside a frame would lose its place.
    chip.nextAnswer =
        hex("00 aa") + McuFirmware::frame(hex("a9 01")) + McuFirmware::frame(Bytes(27, 0x5A).put(0, hex("81")));
    EXPECT_EQ(temperature(), 0x5A) << "the longest reply, after noise and the reply to another command";
}

TEST_F(McuUart, DoesNotTakeALateReplyForTheNextRequests)
{
    start();
    // The late reply says 0x63, 99 degrees, so a mix-up would show as 99 instead of 25. After 1 ms
    // the reply may still be on its way in when the next request starts; after 500 ms it has long
    // been queued.
    for (const Duration pause : {1ms, 500ms}) {
        chip.nextAnswer = Bytes{};
        EXPECT_EQ(temperature(), std::nullopt);
        chip.send(McuFirmware::frame(hex("81 00 63")));
        sleep(pause);
        EXPECT_EQ(temperature(), 25);
    }

    // More than it has records for.
    for (int i = 0; i < 20; ++i)
        chip.send(McuFirmware::frame(hex("81 00 63")));
    EXPECT_TRUE(board.waitForLog("JOQ_queGet hAckMsgFreeQue fail"));
    // Lets the receive thread get through the rest of the frames. The reading after it shows that
    // the records used up by unwanted replies come back.
    sleep(200ms);
    EXPECT_EQ(temperature(), 25);
}

TEST_F(McuUart, WaitsThroughRepliesToOtherCommandsEachTimeAfresh)
{
    start();
    chip.answers[51] = hex("00");
    chip.latency = 9s;
    // Nine seconds is still within the time-out of command 51, while command 1 gives up after one
    // second of silence.
    EXPECT_EQ(writeProc("zelMcu", "51 0"), 4);

    // An alarm reading every 100 ms: some fifty before the slow answer, and for longer than one time-out of the other.
    for (const auto &[request, latency] : {std::pair<const char *, Duration>{"51 0", 5s}, {"1 0", 1500ms}}) {
        board.clearLog();
        chip.latency = latency;
        Timer chatter = every(100ms, [&mcu = chip] { mcu.send(McuFirmware::frame(hex("a9 01"))); });
        EXPECT_EQ(writeProc("zelMcu", request), static_cast<int>(strlen(request))) << request;
        chatter.cancel();
        EXPECT_FALSE(board.logged("JOQ_queGet hAckMsgDataQue fail")) << request;
    }
}

TEST_F(McuUart, StopsWaitingATimeOutAfterTheLastReplyToAnotherCommandOrAtTwiceIt)
{
    start();
    // Command 1 now gets no reply at all, so the waits end by time-out alone.
    chip.answers.erase(1);
    // A line that never stops has its last reply to another command come just before the bound, and the wait that
    // follows must not outlast the bound.
    constexpr int kWithoutEnd = std::numeric_limits<int>::max();
    // One reply at 300 ms plus a fresh second gives 1300 ms. Replies every 900 ms come at 0.9 and
    // 1.8 s, and the wait after the second would last until 2.8 s but is cut at 2 s. Replies every
    // 9 s come at 9 and 18 s, and 28 s is cut to 20 s.
    const std::tuple<const char *, Duration, int, Duration> cases[] = {
        {"1 0", 300ms, 1, 1300ms},
        {"1 0", 900ms, kWithoutEnd, 2s},
        {"51 0", 9s, kWithoutEnd, 20s},
    };
    for (const auto &[request, period, replies, failsAfter] : cases) {
        board.clearLog();
        // left lives in the closure and counts down over the firings; once it reaches zero the
        // timer runs on without sending.
        Timer chatter = every(period, [&mcu = chip, left = replies]() mutable {
            if (left-- > 0)
                mcu.send(McuFirmware::frame(hex("a9 01")));
        });
        const Time before = now();
        EXPECT_EQ(writeProc("zelMcu", request), -ETIMEDOUT) << request;
        const Duration waited = now() - before;
        chatter.cancel();
        EXPECT_GE(waited, failsAfter) << request;
        // The receive thread looks at an idle line every 100 ms, so a reply can start the fresh wait that much later.
        EXPECT_LT(waited, failsAfter + 200ms) << request;
        EXPECT_TRUE(board.logged("JOQ_queGet hAckMsgDataQue fail")) << request;

        // With an answer again, the next reading has to succeed at once, so the time-out left
        // nothing behind. The answer then goes away for the next case.
        chip.answers[1] = hex("00 19");
        EXPECT_EQ(temperature(), 25) << request;
        chip.answers.erase(1);
    }
}

// The class's proc command, from a thread of the driver's kind that is asked to stop while it waits for the reply.
TEST_F(McuUart, AWaitForAReplyThatAStopEndsGivesTheQueuesError)
{
    start();
    chip.answers.erase(1);
    Job job = temperatureRequest();
    const Address thread = startThread(job);
    // Long enough for the thread to send its request and start waiting, and well short of the
    // one-second time-out. entered without left proves that it is inside the call.
    sleep(100ms);
    EXPECT_EQ(job->entered, 1u);
    EXPECT_EQ(job->left, 0u);
    board.call("JOQ_thrDelete", thread);
    // Checked without a pause: the job has to be over by the time JOQ_thrDelete returns.
    EXPECT_EQ(job->left, 1u);
    // A time-out would give -ETIMEDOUT, so -EINTR shows that the stop ended the wait.
    EXPECT_EQ(job->result, -EINTR);
    EXPECT_TRUE(board.logged("JOQ_queGet hAckMsgDataQue fail"));
}

// The same when a reply to another command has come before the stop: the asking thread takes that first. The receive
// thread looks at the line every 100 ms from its last frame, and runs above this thread, which runs above the asking
// one: so the reply is taken in while the asking thread cannot run, and the stop finds it there.
TEST_F(McuUart, AStopThatFindsAReplyToAnotherCommandGivesTheQueuesErrorToo)
{
    start();
    // Three neighbouring priorities are used: the asking thread at lowest, this thread at lowest +
    // 1 and the receive thread at lowest + 2.
    const int lowest = board.call("JOQ_thrGetMinPri", JOQ_SCHED_REALTIME);
    raiseToRealTime("zelMcuUartRecv", lowest + 2);
    // A complete exchange fixes the moment from which the receive thread counts its 100 ms.
    ASSERT_EQ(temperature(), 25);
    const Time received = now();  // the receive thread looks next 100 ms and 200 ms from now

    chip.nextAnswer = McuFirmware::frame(hex("a9 01"));
    // The reply comes about 30 ms after the request, so it is on the line before the look at 100
    // ms.
    chip.latency = 30ms;
    Job job = temperatureRequest();
    const Address thread = startThread(job, JOQ_SCHED_REALTIME, lowest);
    // By 60 ms the request is out and its reply has arrived, but the receive thread has not looked
    // yet.
    sleep(received + 60ms - now());
    {
        const RealTime above(lowest + 1);
        // This spins on purpose. Sleeping would give the processor to the asking thread, which
        // would then take the reply before the stop.
        while (now() < received + 250ms) {
            // the receive thread takes the reply in, and the asking thread cannot take it out
        }
        // Still inside the block, so the stop is set before the asking thread can run again.
        board.call("JOQ_thrDelete", thread);
    }
    EXPECT_EQ(chip.requests, frames("5a 00 02 01 00 5d aa | 5a 00 02 01 00 5d aa"));
    EXPECT_EQ(job->left, 1u);
    EXPECT_EQ(job->result, -EINTR);
    EXPECT_TRUE(board.logged("JOQ_queGet hAckMsgDataQue fail"));
}

TEST_F(McuUart, UploadsAnImageByteForByte)
{
    const Device mcu = start();
    const Bytes image = noise(4096 + 300);

    ASSERT_EQ(mcu.send(command(7), Request{.type = kType, .len = 7}), 0);
    // Command 11 passes raw bytes after command 33, as a later test shows. Here, within an upload,
    // it is refused.
    EXPECT_EQ(sendData(mcu, 11, kType, hex("01")), -1);
    ASSERT_EQ(sendData(mcu, 6, kType, image.slice(0, 4096)), 0);
    // In 12 s a feed would fall due, but the count stays at one: nothing may be sent between two
    // parts of an image.
    sleep(12s);
    ASSERT_EQ(sendData(mcu, 6, kType, image.slice(4096)), 0);
    EXPECT_EQ(chip.feeds.size(), 1U);
    chip.clearReceived();
    ASSERT_EQ(mcu.send(command(8), Request{.type = kType}), 0);

    EXPECT_EQ(temperature(), 25);
    // Blocks hold 128 bytes. 4396 bytes need 35 blocks, 4480 bytes, so the last is filled up with
    // 84 zeros.
    EXPECT_TRUE(chip.image == image + Bytes(84));
    EXPECT_EQ(chip.requests.at(0), hex("5a 00 02 0c 01 69 aa"));
    // The first bytes after clearReceived are the end marks, so the short last block had gone out
    // with its own data and did not wait for command 8.
    EXPECT_EQ(chip.received().slice(0, 2), hex("04 04"));
}

TEST_F(McuUart, EndsTheUploadAtABlockThatIsNotAccepted)
{
    const Device mcu = start();
    for (const auto &[answer, result] : {std::pair{"15", -1}, {"", -2}}) {
        ASSERT_EQ(mcu.send(command(7), Request{.type = kType, .len = 2}), 0);
        // Taken for the block's answer, this 06 would let a refused or unanswered block pass.
        chip.send(hex("06"));  // left over, and no answer to the block
        sleep(10ms);
        chip.nextAnswer = hex(answer);

        EXPECT_EQ(sendData(mcu, 6, kType, noise(300)), result);
        // 300 bytes make three blocks, but block 1 is the only one sent, and it is not repeated.
        EXPECT_EQ(chip.blockNumbers, hex("01"));
        EXPECT_EQ(chip.requests.back(), hex("5a 00 02 0c 02 6a aa"));
        sleep(1s);
        EXPECT_EQ(temperature(), 25);
    }
}

TEST_F(McuUart, PassesRawDataOnceTheReceiveThreadIsClosed)
{
    const Device mcu = start();
    ASSERT_EQ(mcu.ioctl(command(33)), 0);
    // Closing what is already closed succeeds too.
    ASSERT_EQ(mcu.ioctl(command(33)), 0);
    chip.clearReceived();

    const Bytes sent(4096, '\n');
    EXPECT_EQ(sendData(mcu, 11, kType, sent), 0);
    EXPECT_TRUE(waitUntil([&] { return chip.received() == sent; }));

    Bytes data(4);
    const Request request{.len = 4, .buf = data.data()};
    // The first three bytes are ones that a terminal line would alter or swallow. Four of the six
    // are asked for, and the next read finds nothing: what did not fit is not kept.
    chip.send(hex("0d 11 13 5a 01 02"));
    sleep(300ms);
    EXPECT_EQ(mcu.query(command(12), request).len, 4U);
    EXPECT_EQ(data, hex("0d 11 13 5a"));
    EXPECT_EQ(mcu.query(command(12), request).len, 0U);

    // The feeds go on without the receive thread.
    EXPECT_TRUE(waitUntil([&] { return chip.feeds.size() == 2; }, 12s));
}

TEST_F(McuUart, DrivesAnRs485TransceiverOnlyWhileItSends)
{
    // In mode 1 the pin rises for the request and falls after it. In mode 2 its level does not
    // change.
    for (const auto &[mode, levels] : {std::pair{1, "10"}, {2, ""}}) {
        start(withPins(mode));
        board.pin(6).clearHistory();
        EXPECT_EQ(temperature(), 25);
        EXPECT_EQ(board.pin(6).levels(), levels);
        EXPECT_TRUE(board.pin(6).isOutput());
        EXPECT_EQ(board.pin(4).mux(), (PinMux{2, 0}));
        EXPECT_EQ(board.pin(5).mux(), (PinMux{3, 0}));
        board.unload();
    }
}

TEST_F(McuUart, FailsItsWritesOnALineThatHasGone)
{
    const Device mcu = start(withPins(1));
    chip.hangUp();

    EXPECT_EQ(board.callInternal("MCU_syncMcu"), -1);
    // A failed write must also put the transceiver back to receiving.
    EXPECT_FALSE(board.pin(6).level());
    EXPECT_EQ(mcu.send(command(8), Request{.type = kType}), -1);
    EXPECT_EQ(board.logCount("update success!"), 0U);
    EXPECT_TRUE(board.waitForLog("mcu die!", 50s));
}

TEST_F(McuUart, UnloadsAtOnceFromASilentLineAndDuringAnUpload)
{
    chip.answers.clear();
    for (const bool uploading : {false, true}) {
        // The device lives as long as the if statement, so it is closed again before the unload.
        if (const Device mcu = start(); uploading)
            mcu.send(command(7), Request{.type = kType});
        const Time before = now();
        board.unload();
        // Less than the shortest request time-out, so the unload does not sit out a pending wait.
        EXPECT_LT(now() - before, 1s);
        EXPECT_TRUE(waitUntil([&] { return !chip.isOpen(); }));
    }
}

TEST_F(McuUart, OnlyWritesToAWirelessMicrocontroller)
{
    start(onSerial(kType).put(44, le32(1)));
    u32 value = 0;

    EXPECT_EQ(temperature(), std::nullopt);
    EXPECT_EQ(board.call("MCU_getAdcVavlue", out(value)), -1);
    EXPECT_EQ(board.callInternal("MCU_syncMcu"), 0);
    sleep(12s);
    // Nothing was cleared, so this one frame is all the line has carried since the load: the two
    // reads fail without writing, and 12 s of idling add nothing.
    EXPECT_EQ(chip.received(), hex("5a 00 02 0b 00 67 aa"));
}

TEST_F(McuUart, SharesTheClassWithAMicrocontrollerOnI2c)
{
    board.attach<I2cMcu>(kBus, I2cMcu::kAddress).answers[19] = hex("09 09");
    describe({onI2c(1), onSerial(kType)});
    board.load();
    const Device mcu("zelMcu");

    // The buffer's first word selects the device by type: 2 is the serial one, 5 the one on I2C,
    // whose version was set to 09 09 above.
    EXPECT_EQ(mcu.query(command(18), Bytes(32).put(0, le32(kType))).slice(0, 4), hex("02 07 00 00"));
    EXPECT_EQ(mcu.query(command(18), Bytes(32).put(0, le32(5))).slice(0, 2), hex("09 09"));
    EXPECT_GT(writeProc("zelMcu", "-t1 1 0"), 0);
    EXPECT_TRUE(board.logged("[zel] mcu temperature:25\n"));
}

}  // namespace
}  // namespace rig
