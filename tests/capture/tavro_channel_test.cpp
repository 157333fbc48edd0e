// The video link's data channel, and the life of its receive thread.
#include <pthread.h>

#include <csignal>

#include "tests/capture/tavro_fixture.h"

namespace rig {
namespace {

// Sends and receives bytes over the video link's data channel while the simulated chip stalls,
// fails, babbles or raises interrupts at awkward moments. A test loads the driver, opens the
// device and sets mode 0, which turns the chip's interrupt on; the interrupt then wakes a receive
// thread that fetches bytes for later reads. Transfers share one request record, which the driver
// updates in place, so a result has to be looked at before the next transfer. Return values are 0
// for success, -1 for a failure and -2 for a time-out.
class TavroChannel : public TavroTest {
protected:
    using Request = std::array<u32, 11>;

    void startHd(u32 chipType = 1)
    {
        start(chipType);
        ASSERT_EQ(setMode(0), 0);
    }

    int transfer(u32 command, const void *buffer, u32 count, s32 timeout)
    {
        // The words are the buffer's address, the byte count and the time-out in milliseconds,
        // where -1 waits without end. The assignment also zeroes the other eight words.
        request = {reinterpret_cast<uintptr_t>(buffer), count, static_cast<u32>(timeout)};
        return link->ioctl(command, request.data());
    }

    int write(const Bytes &bytes, s32 timeout) { return transfer(kWrite, bytes.data(), bytes.size(), timeout); }

    // Empty also when it fails.
    Bytes read(s32 timeout)
    {
        Bytes buffer(256);
        // The count of 1 does not limit the read: up to 256 bytes can come back, and request[1]
        // then holds their number.
        return transfer(kRead, buffer.data(), 1, timeout) == 0 ? buffer.slice(0, request[1]) : Bytes{};
    }

    // Closing the only handle makes the next open a first open again, which restarts reception.
    void reopen()
    {
        link.reset();
        link.emplace("zelTavro");
    }

    Request request{};
};

TEST_F(TavroChannel, CarriesMoreThanItsFifosHoldBothWays)
{
    startHd();
    const Bytes message = noise(600);
    EXPECT_EQ(write(message, -1), 0);
    EXPECT_EQ(chip.sent, message);
    EXPECT_TRUE(board.logged("[zel] WARN  : buf too full !!,waittime = 1,"));

    after(20ms, [this, message] { chip.receive(message); });
    Bytes received;
    // With a time-out of -1 a read waits until there are bytes, so the loop ends only if the 600
    // bytes come in ten portions or more.
    for (u32 reads = 0; reads < 10; ++reads)
        received += read(-1);
    EXPECT_EQ(received, message);
}

TEST_F(TavroChannel, AReadWaitsOnlyForBytesAndLosesThemOnlyToOverflow)
{
    startHd();
    Bytes buffer(256);
    EXPECT_EQ(transfer(kRead, buffer.data(), 9, 0), 0);
    EXPECT_EQ(request[1], 0U);

    const Bytes message = noise(300);
    chip.receive(message);
    // Gives the receive thread time to fetch what the chip holds before the first read.
    sleep(1s);
    EXPECT_EQ(transfer(kRead, kWildPointer, 0, 0), -1);
    // Of the 300 bytes, the 44 from offset 256 on are what this read returns, after the failed
    // read into the wild pointer.
    EXPECT_EQ(read(0), message.slice(256));

    // The wake-up for those bytes is still there.
    const Time begin = now();
    // The left-over wake-up must not end the wait early. The 9 is a marker: it is still there
    // after a time-out, whereas the successful empty read above replaced it with 0.
    EXPECT_EQ(transfer(kRead, buffer.data(), 9, 100), -2);
    EXPECT_TRUE(waited(now() - begin, 100ms));
    EXPECT_EQ(request[1], 9U);
}

// The first reader is woken for bytes that a second one takes before it, and then waits only for the rest of its
// time-out.
TEST_F(TavroChannel, AReaderThatFindsItsBytesTakenWaitsOnlyForTheRestOfItsTimeOut)
{
    startHd();
    chip.port().slow(1ms);  // so that the receive thread holds the channel while the second reader comes
    const Bytes message = hex("01 02 03 04");
    Bytes taken;
    Bytes buffer(256);
    const Time begin = now();
    {
        const SecondUser second(600ms, [&] {
            const Device other("zelTavro");
            chip.receive(message);
            sleep(1ms);
            Bytes into(256);
            Request own{reinterpret_cast<uintptr_t>(into.data()), 1, 0};
            EXPECT_EQ(other.ioctl(kRead, own.data()), 0);
            taken = into.slice(0, own[1]);
        });
        // The bytes come at about 600 ms and are taken by the second reader, so about 400 ms
        // remain. Starting the time-out afresh would end at about 1600 ms instead.
        EXPECT_EQ(transfer(kRead, buffer.data(), 9, 1000), -2);
        EXPECT_TRUE(waited(now() - begin, 1000ms));
    }
    EXPECT_EQ(taken, message);
}

TEST_F(TavroChannel, AWriteEndsAtItsTimeOutOrAFailure)
{
    startHd();
    for (const auto &[count, timeout] : {std::pair{64, 0}, {200, 5}}) {
        board.clearLog();
        chip.stuckAt = count;
        EXPECT_EQ(write(hex("01"), timeout), -2);
        // The driver logs once for its first look at the full buffer and once more for each
        // millisecond waited: 1 line for time-out 0, 6 lines for time-out 5.
        EXPECT_EQ(board.logCount("buf too full"), timeout + 1U);
    }
    // The buffer is still stuck at 200, but a write of no bytes needs no room.
    EXPECT_EQ(write({}, 0), 0);

    chip.stuckAt.reset();
    EXPECT_EQ(transfer(kWrite, kWildPointer, 4, 0), -1);
    // One access comes before the first byte. Failing access 1 therefore sends nothing, and
    // failing access 3 hits the second byte, so only 0a gets through.
    for (const u32 nth : {1, 3}) {
        chip.port().failNth(nth);
        EXPECT_EQ(write(hex("0a 0b 0c"), 0), -1);
    }
    EXPECT_EQ(chip.sent, hex("0a"));
    EXPECT_TRUE(board.logged("writing data b failed ! "));
}

TEST_F(TavroChannel, ASignalEndsAnEndlessWait)
{
    startHd();
    chip.stuckAt = 64;
    // The empty handler keeps SIGUSR1 from ending the process; the old handler is put back at the
    // end.
    const auto before = std::signal(SIGUSR1, [](int) {});
    for (const u32 command : {kRead, kWrite}) {
        Bytes buffer(256);
        after(20ms, [caller = pthread_self()] { pthread_kill(caller, SIGUSR1); });
        EXPECT_EQ(transfer(command, buffer.data(), 1, -1), -1);
    }
    std::signal(SIGUSR1, before);
}

TEST_F(TavroChannel, OutlivesABadBusAndABabblingChip)
{
    startHd();
    // Four failures in a row are made up for by trying again. Five, below, are too many, and 02
    // then stays in the chip until the next interrupt.
    chip.port().failNext(4);
    chip.receive(hex("01"));
    EXPECT_EQ(read(100), hex("01"));

    chip.port().failNext(5);
    chip.receive(hex("02"));
    EXPECT_EQ(read(100), Bytes{});

    chip.port().failNth(4);
    chip.receive(hex("03"));
    EXPECT_EQ(read(100), hex("02"));

    chip.babbling = true;
    chip.port().clear();
    chip.raiseInterrupt();
    EXPECT_EQ(read(-1).size(), 256U);
    // The exact count shows that one interrupt leads to a limited number of accesses, 4114, even
    // when the chip keeps offering bytes.
    EXPECT_EQ(chip.port().count(), 1U + 17 + 4096);
}

TEST_F(TavroChannel, AnInterruptWhileOffEndsReceptionUntilTheNextFirstOpen)
{
    for (const u32 type : {1, 2}) {
        startHd(type);
        EXPECT_EQ(setMode(8), 0);
        // Five seconds in mode 8 do no harm by themselves; reception goes on after the return to
        // mode 0.
        sleep(5s);
        EXPECT_EQ(setMode(0), 0);
        chip.receive(hex("01"));
        EXPECT_EQ(read(100), hex("01"));

        EXPECT_EQ(setMode(8), 0);
        // Mode 8 leaves the interrupt enabled, so this one does reach the driver and ends
        // reception.
        chip.raiseInterrupt();
        sleep(10ms);
        EXPECT_EQ(setMode(0), 0);
        chip.receive(hex("02"));
        EXPECT_EQ(read(100), Bytes{});
        reopen();
        EXPECT_EQ(read(100), hex("02"));
    }
}

TEST_F(TavroChannel, TheLastReleaseStopsABusyThreadButOnTheSecondVariant)
{
    startHd();
    chip.port().slow(5ms);
    chip.receive(noise(64));
    // At 5 ms an access, the thread has got through only a few of the 64 bytes when the device is
    // closed.
    sleep(20ms);
    chip.raiseInterrupt();
    link.reset();
    chip.port().clear();
    sleep(1s);
    EXPECT_EQ(chip.port().count(), 0U);
    board.unload();

    // Here the interrupt is on before the first open, and the unload finds the thread at work.
    cfg.chipType = 2;
    board.configure(zel::ModuleId::Tavro, cfg);
    board.load();
    // The proc file can set the mode, and so enable the interrupt, while nobody has the device
    // open.
    writeProc("zelTavro", "m0");
    chip.raiseInterrupt();
    sleep(10ms);
    EXPECT_EQ(Device::tryOpen("zelTavro"), 0);
    chip.babbling = true;
    chip.port().clear();
    chip.raiseInterrupt();
    sleep(100ms);
    // The device is closed again, yet the thread is still reading.
    EXPECT_GT(chip.port().count(), 10U);
    const Time begin = now();
    board.unload();
    EXPECT_LT(now() - begin, 1s);
}

TEST_F(TavroChannel, AnOpenThatFailsCanBeRepeated)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    board.configure(zel::ModuleId::Tavro, cfg);
    board.load();
    writeProc("zelTavro", "m0");
    // Fails each of the first four allocations of an open in turn. The interrupt after it must
    // find nothing half set up.
    for (u32 nth = 1; nth <= 4; ++nth) {
        board.failAllocation(nth);
        EXPECT_NE(Device::tryOpen("zelTavro"), 0);
        chip.raiseInterrupt();
    }
    board.failAllocation(0);
    link.emplace("zelTavro");
    chip.receive(hex("01"));
    EXPECT_EQ(read(100), hex("01"));
}

}  // namespace
}  // namespace rig
