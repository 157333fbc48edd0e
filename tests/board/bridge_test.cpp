// The UART bridges.
#include <algorithm>
#include <csignal>
#include <span>
#include <thread>

#include "tests/board/bridge_fixture.h"

namespace {

using namespace rig;

constexpr u32 kGetTermios = 0xC0044D01;
constexpr u32 kSetTermios = 0xC0044D02;
constexpr u32 kRead = 0xC0044D70;
constexpr u32 kWrite = 0xC0044D71;
constexpr u32 kFlush = 0xC0044D72;
constexpr u32 kWait = 0xC0044D80;
constexpr u32 kGetPins = 0xC0044D26;

// The node's number comes from the fixture's cfg, which gives the channels the device numbers 3
// and 4.
struct Uart : Device {
    explicit Uart(u32 channel) : Device("zelUart" + std::to_string(3 + channel)) {}

    int move(u32 command, const void *buffer, u32 length) const
    {
        return send(command, I2C2UartXferReq{reinterpret_cast<uintptr_t>(buffer), length});
    }
    int put(ByteView data) const { return move(kWrite, data.data(), data.size()); }
    // Gives the number of bytes ready, 0 when the time runs out and -1 when a signal interrupts
    // it. A negative time waits without limit.
    [[nodiscard]] int wait(s32 ms) const { return send(kWait, I2C2UartXferReq{.timeoutMs = ms}); }
    [[nodiscard]] Bytes take() const
    {
        // 5000 is more than the 4096 bytes the driver holds for a channel, so one call empties it.
        Bytes data(5000);
        return data.slice(0, move(kRead, data.data(), data.size()));
    }
    [[nodiscard]] int set(I2C2UartTermios termios) const { return send(kSetTermios, termios); }
    [[nodiscard]] u32 baudRate() const { return query<I2C2UartTermios>(kGetTermios).baudRate; }
};

class Bridge : public BridgeBoard {
protected:
    // All four directions at once.
    void stream(UartBridge &chip, Port &port)
    {
        // The checking kernel is ten times slower, so there the bytes only go once round the rings.
        const size_t length = Board::canFailAllocations() ? 4200 : 65536;
        // 65536 bytes go as 43 full pieces and a last one of 1036; 4200 bytes as 1500, 1500 and
        // 1200.
        static constexpr size_t kPiece = 1500;
        board.load();
        const Uart uarts[] = {Uart(0), Uart(1)};
        const auto pieceOf = [](const Bytes &all, size_t at) {
            return all.slice(at, std::min(kPiece, all.size() - at));
        };
        // Each stream has its own seed, 1 and 2 for sending, 3 and 4 for receiving, so bytes that
        // end up on the wrong channel show as a mismatch.
        const auto send = [&](u32 channel) {
            const Bytes all = noise(length, 1 + channel);
            for (size_t at = 0; at < length; at += kPiece)
                ASSERT_EQ(uarts[channel].put(pieceOf(all, at)), pieceOf(all, at).size());
            EXPECT_TRUE(chip.lines[channel].sent == all);
        };
        const auto receive = [&](u32 channel) {
            const Bytes all = noise(length, 3 + channel);
            Bytes got;
            for (size_t fed = 0; got.size() < length; port.clear()) {
                // The next piece is fed only once everything before it has been read. At most 1500
                // bytes are under way, so the 4096-byte ring cannot overflow however slowly the
                // reader runs.
                if (fed == got.size()) {
                    chip.receive(channel, pieceOf(all, fed));
                    fed += kPiece;
                }
                ASSERT_GT(uarts[channel].wait(60'000), 0);
                got += uarts[channel].take();
            }
            EXPECT_TRUE(got == all);
        };
        std::thread streams[] = {std::thread(send, 0), std::thread(send, 1), std::thread(receive, 0),
                                 std::thread(receive, 1)};
        for (std::thread &each : streams)
            each.join();
    }

    // Each transfer of the service that takes some received bytes fails in turn: the chip keeps what it did not hand
    // over, and the reader gets every byte once and in order, in the next pass at the latest. Where the failure of
    // the nth transfer of the clean service ends the pass, the next transfer begins a pass as the clean one began.
    using EndsThePass = bool (*)(std::span<const Transfer> clean, size_t nth);
    void keepEveryByteOfAFailedReceive(UartBridge &chip, Port &port, EndsThePass endsThePass = nullptr)
    {
        board.load();
        const Uart uart(1);
        const Bytes bytes = hex("11 22 33");
        // An empty FIFO does not mean that the service is over: it may still have registers to
        // read. The pause lets it finish, so that its last transfers are recorded and the bytes
        // are ready for take().
        const auto handOver = [&] {
            chip.receive(1, bytes);
            EXPECT_TRUE(waitUntil([&] { return chip.lines[1].fifo.empty(); }, 5s));
            sleep(50ms);
            return uart.take();
        };
        // Transfers left over from the load and the open must be done before the record is
        // cleared, or they would count as part of the clean service.
        sleep(50ms);
        port.clear();
        ASSERT_EQ(handOver(), bytes);
        const std::vector<Transfer> clean = port.transfers();
        const Bytes passBegins = clean.front().written;
        const size_t transfers = port.count();
        // Guards the loop below: with too short a record it would try few failures or none, and
        // still pass.
        ASSERT_GT(transfers, bytes.size());
        for (size_t nth = 1; nth <= transfers; ++nth) {
            // Clearing restarts the record, so that nth counts from the first transfer of this
            // service, as it did in the clean one.
            port.clear();
            port.failNth(nth);
            EXPECT_EQ(handOver(), bytes) << "transfer " << nth << " of " << transfers << " failed";
            port.heal();
            const std::vector<Transfer> made = port.transfers();
            const auto failed = std::ranges::find_if(made, [](const Transfer &transfer) { return !transfer.ok; });
            // Makes sure that the planned failure did hit a transfer; otherwise the round would
            // prove nothing.
            ASSERT_NE(failed, made.end()) << "transfer " << nth << " of " << transfers;
            // Without endsThePass only the bytes are checked. When the failed transfer is the last
            // one made, there is no next one to compare.
            if (endsThePass != nullptr && endsThePass(clean, nth) && failed + 1 != made.end()) {
                EXPECT_EQ(failed[1].written, passBegins)
                    << "after transfer " << nth << " of " << transfers << " failed: " << port.trace();
            }
        }
    }

    // transfersForTwoBytes is what the chip's driver needs to send two bytes, 4 on the Sc16is752
    // and 6 on the Wk2168. The steps build on each other: the byte stranded by the failing bus is
    // the one read after it heals.
    void overflowAndFail(UartBridge &chip, Port &port, size_t transfersForTwoBytes)
    {
        board.load();
        const Uart uart(1);
        // Four bytes more than the ring holds: the oldest 4096 stay and the last four are dropped.
        const Bytes flood = noise(4100);
        chip.receive(1, flood);
        ASSERT_TRUE(waitUntil([&] { return chip.lines[1].fifo.empty(); }, 60s));
        sleep(50ms);
        EXPECT_EQ(uart.wait(-1), 4096);
        EXPECT_TRUE(uart.take() == flood.slice(0, 4096));

        // With 4 transfers for two bytes the fifth fails, so the third byte is not sent and the
        // write reports the 2 that were.
        port.failNth(transfersForTwoBytes + 1);
        EXPECT_EQ(uart.put(hex("01 02 03 04")), 2);
        port.failAll();
        EXPECT_EQ(uart.put(hex("05")), -1);
        EXPECT_EQ(uart.ioctl(kFlush), -1);
        // This byte arrives while no transfer works, so it has to stay in the chip and the wait
        // finds nothing.
        chip.receive(1, hex("aa"));
        EXPECT_EQ(uart.wait(100), 0);

        port.heal();
        // No new byte comes after the bus heals, so the driver has to fetch the stranded one
        // without a fresh arrival to prompt it.
        EXPECT_EQ(uart.wait(2100), 1);
        const bool countsAllocations = Board::canFailAllocations();
        // From here on an allocation would fail. Receiving and sending must get by without one,
        // which allocationFailed() confirms below.
        if (countsAllocations)
            board.failAllocation(1);
        chip.receive(1, hex("bb"));
        EXPECT_EQ(uart.put(hex("06")), 1);
        sleep(50ms);
        EXPECT_EQ(uart.take(), hex("aa bb"));
        // 03, 04 and 05 were reported as not sent, and must not turn up later either.
        EXPECT_EQ(chip.lines[1].sent, hex("01 02 06"));
        if (countsAllocations) {
            EXPECT_FALSE(board.allocationFailed());
            board.failAllocation(0);
        }

        // A line that takes no more bytes must make the write give up with -1, not hang.
        chip.lines[1].stalled = true;
        EXPECT_EQ(uart.put(hex("07")), -1);
    }
};

TEST_F(Bridge, Sc16is752Streams)
{
    auto &chip = fitOnI2c();
    stream(chip, chip.port());
}

TEST_F(Bridge, Wk2168Streams)
{
    auto &chip = fitOnI2c<Wk2168>();
    stream(chip, chip.port());
}

TEST_F(Bridge, Sc16is752SurvivesAFullRingAndAFailingBus)
{
    auto &chip = fitOnSpi<Sc16is752>();
    overflowAndFail(chip, chip.port(), 4);
    EXPECT_EQ(chip.pins, 0x19);
}

TEST_F(Bridge, Wk2168SurvivesAFullRingAndAFailingBus)
{
    auto &chip = fitOnSpi<Wk2168>();
    overflowAndFail(chip, chip.port(), 6);
    // One message for each dropped byte: 4100 received less 4096 kept.
    EXPECT_EQ(board.logCount("host RX buffer overflow!"), 4U);
}

TEST_F(Bridge, Sc16is752KeepsEveryByteOfAFailedReceive)
{
    auto &chip = fitOnI2c();
    keepEveryByteOfAFailedReceive(chip, chip.port());
}

// Of the WK2168's service, a failed read of the FIFO's status (0x0B) or of its data, with the page selection before
// it, counts as a read that found nothing; every other failed access ends the pass.
bool endsTheWk2168sPass(std::span<const Transfer> clean, size_t nth)
{
    constexpr u8 kFsr = 0x5B, kFifo = 0xDD, kPage = 0x13;  // of the second channel
    // Positions count from 1, as nth does. The bound is needed because nth + 1 may lie past the
    // last transfer.
    const auto isTo = [&](size_t at, u8 command) { return at <= clean.size() && clean[at - 1].written[0] == command; };
    // A page selection is judged by the access after it: before a status read it shares that
    // read's fate, before another access its failure ends the pass.
    return !isTo(nth, kFsr) && !isTo(nth, kFifo) && !(isTo(nth, kPage) && isTo(nth + 1, kFsr));
}

TEST_F(Bridge, Wk2168KeepsEveryByteOfAFailedReceive)
{
    auto &chip = fitOnI2c<Wk2168>();
    keepEveryByteOfAFailedReceive(chip, chip.port(), endsTheWk2168sPass);
}

// The first waiter is woken for bytes that a second user takes before it, and then waits only for the rest of its
// time-out.
TEST_F(Bridge, AWaitThatFindsItsBytesTakenLastsOnlyTheRestOfItsTimeOut)
{
    auto &chip = fitOnI2c();
    board.load();
    const Uart uart(1);
    chip.port().slow(1ms);  // so that the second user comes between the last byte and the wake-up for them
    const Bytes bytes = hex("11 22 33");
    Bytes taken;
    const Time begin = now();
    {
        // The second user comes in after 600 ms, and polls fast enough to empty the ring before
        // the slowed service wakes the waiter.
        const SecondUser second(600ms, [&] {
            chip.receive(1, bytes);
            for (u32 polls = 0; taken.size() < bytes.size() && polls < 100; ++polls) {
                sleep(200us);
                taken += uart.take();
            }
        });
        EXPECT_EQ(uart.wait(1000), 0);
        // A time-out started afresh at the wake-up would end after about 1600 ms.
        EXPECT_TRUE(waited(now() - begin, 1000ms));
    }
    EXPECT_EQ(taken, bytes);
}

TEST_F(Bridge, Sc16is752ProgramsItsLine)
{
    cfg.channels[1].isRs485 = 1;
    auto &chip = fitOnI2c();
    board.load();
    // The first byte tells the channels apart, 11 for the first and 13 for the second. 7b 11 goes
    // to the second alone, the one set to RS-485, and 51 ff carries the expander's direction from
    // cfg.
    EXPECT_EQ(chip.port().writes(), frames("11 43|11 41|11 45|11 41|13 43|13 41|13 45|13 41|7b 11|51 ff"));
    sleep(10ms);
    chip.port().clear();
    Uart uart(0);
    EXPECT_EQ(Device::tryOpen("zelUart3"), 0);
    // The line is set up once although it was opened twice. 01 34 is the low byte of the divisor
    // for 9600 baud, 0x34 being 52.
    EXPECT_EQ(chip.port().writes(), frames("19 87|01 34|09 00|19 03|11 47|09 05"));

    // A divisor of 52 at 9600 baud means that 7 baud would need about 71000, too much for its 16
    // bits, and 500'001 less than 1. 0x1000'0000 times 16 wraps to 0 in 32 bits, which must not
    // end up as a division by zero.
    for (const u32 refused : {0U, 7U, 500'001U, 0x1000'0000U})
        EXPECT_EQ(uart.set({refused, 8, 0, 1}), -1) << refused;
    // Each try asks for another rate, 9601 to 9609. Whichever transfer fails, the line control
    // register must be back at 0x03: with its top bit left set, registers 0 and 1 would still
    // reach the divisor instead of the data and the interrupts.
    for (size_t nth = 1; nth <= 9; ++nth) {
        chip.port().failNth(nth);
        EXPECT_EQ(uart.set({9600 + nth, 8, 0, 1}), -1) << nth;
        EXPECT_EQ(chip.uarts[0].regs[3], 0x03) << nth;
    }
    EXPECT_EQ(uart.baudRate(), 9600U);
    EXPECT_EQ(chip.uarts[0].divisor[0], 52);

    // Bit 7 of this register makes the chip divide its clock by four, so 2400 baud takes the
    // divisor that 9600 had, 52.
    chip.uarts[0].regs[4] = 0x80;
    EXPECT_EQ(uart.set({2400, 7, 1, 2}), 0);
    EXPECT_EQ(chip.uarts[0].divisor[0], 52);
    EXPECT_EQ(uart.baudRate(), 2400U);

    // A line error drops what came with it, and does not wake a closed channel.
    chip.receive(0, hex("01"), 0x08);
    EXPECT_EQ(uart.wait(50), 0);
    uart.close();
    chip.receive(0, {}, 0x08);
    sleep(50ms);
    // Opening wrote 05 here. After the close the receive interrupt is off and the line status
    // interrupt is still on, so the error had to be served for the interrupt line to go high
    // again.
    EXPECT_EQ(chip.uarts[0].regs[1], 0x04);
    EXPECT_TRUE(board.pin(kInterruptPin).level());
}

TEST_F(Bridge, Wk2168ProgramsItsLineAndCountsErrors)
{
    auto &chip = fitOnI2c<Wk2168>();
    board.load();
    EXPECT_EQ(chip.port().writes().front(), hex("00 3f"));
    chip.port().clear();
    const Uart uart(1);
    // Each register write follows its own page selection, 13 00 or 13 01, because a register
    // number means different things on the two pages: 15 is written with 00 on one and 06 on the
    // other.
    EXPECT_EQ(chip.port().writes(), frames("13 00|14 03|13 00|15 00|13 01|14 00|13 01|15 06|13 01|16 08|13 00|"
                                           "13 00|16 ff|13 01|17 1c|13 01|18 00|13 00|17 83"));

    EXPECT_EQ(uart.set({9600, 9, 2, 2}), 0);
    EXPECT_EQ(chip.uarts[1].regs[0][5], 0x0d);
    // These three registers hold the divisor: 00 06 08 at the configured 115200 baud, and 0x4e, or
    // 78, with its fraction at a rate twelve times lower.
    EXPECT_EQ(bytesOf(chip.uarts[1].regs[1]).slice(4, 3), hex("00 4e 01"));
    for (const I2C2UartTermios refused : {I2C2UartTermios{300, 7}, {300, 8, 0, 3}, {0, 8}, {11, 8}, {0x1000'0000, 8}})
        EXPECT_EQ(uart.set(refused), -1) << refused.baudRate;
    EXPECT_EQ(uart.baudRate(), 9600U);

    // One interrupt brings two errors at once, and each has to reach its own counter while the
    // other two stay at 0.
    chip.receive(1, {}, 0x90);
    sleep(20ms);
    EXPECT_GT(writeProc("I2C2UART_WK2168", "i"), 0);
    for (const char *count : {"irq tiems: 1", "err_overflow: 1", "err_linebreak: 0", "err_fe: 0", "err_pe: 1"})
        EXPECT_TRUE(board.logged(count));

    EXPECT_GT(writeProc("I2C2UART_WK2168", "t 1"), 0);
    EXPECT_EQ(chip.lines[1].sent, hex("11 22 33 44 55 66 77 88 99 aa"));
    EXPECT_GT(writeProc("I2C2UART_WK2168", "w 31 5a 1 2"), 0);
    EXPECT_EQ(chip.pins, 0x5a);
    for (const char *refused : {"r 10 0 0", "w 40 0 0 2", "r 5 2 0", "r 5 0 3", "t 0", "t 2"})
        EXPECT_EQ(writeProc("I2C2UART_WK2168", refused), -1) << refused;

    // 0xEE is a marker: a refused call must leave the caller's byte as it was.
    u8 pins = 0xEE;
    EXPECT_EQ(board.call("I2C2UART_readGpioState", out(pins)), -1);
    EXPECT_EQ(pins, 0xEE);
}

// What the channels do alike on either chip.
class BridgeChips : public Bridge, public testing::WithParamInterface<const char *> {
protected:
    // The chip of the row on I2C, and the port that carries its traffic.
    std::pair<UartBridge &, Port &> fit()
    {
        if (GetParam() == std::string_view("Wk2168")) {
            auto &chip = fitOnI2c<Wk2168>();
            return {chip, chip.port()};
        }
        auto &chip = fitOnI2c<Sc16is752>();
        return {chip, chip.port()};
    }
};

INSTANTIATE_TEST_SUITE_P(Chips, BridgeChips, testing::Values("Sc16is752", "Wk2168"),
                         [](const auto &info) { return std::string(info.param); });

TEST_P(BridgeChips, HearsAChannelThatAsksWhileTheOtherHoldsTheLine)
{
    auto [chip, port] = fit();
    board.load();
    const Uart first(0);
    const Uart second(1);
    // Slowed transfers keep the second channel's 20 bytes in service when the first channel's byte
    // arrives. The shared interrupt line is then already held, so no new edge announces that byte
    // and the service has to look at both channels.
    port.slow(1ms);
    chip.receive(1, noise(20));
    sleep(10ms);
    chip.receive(0, hex("01"));
    const Time start = now();
    EXPECT_EQ(first.wait(2000), 1);
    EXPECT_LT(now() - start, 1000ms);  // woken by the byte, not ended by the time-out
}

TEST_P(BridgeChips, WaitsForDataOnlyAndRefusesBadRequests)
{
    UartBridge &chip = fit().first;
    board.load();
    const Uart uart(0);
    chip.receive(0, hex("01"));
    sleep(20ms);
    EXPECT_EQ(uart.take(), hex("01"));
    // The byte was announced and then taken, so its old wake-up must not end this wait early.
    const Time start = now();
    EXPECT_EQ(uart.wait(300), 0);
    EXPECT_TRUE(near(now() - start, 300ms));

    // The empty handler lets the signal interrupt the wait instead of ending the process. The
    // former handler is put back afterwards.
    const auto before = std::signal(SIGUSR1, [](int) {});
    after(50ms, [waiter = pthread_self()] { pthread_kill(waiter, SIGUSR1); });
    EXPECT_EQ(uart.wait(-1), -1);
    EXPECT_NE(std::signal(SIGUSR1, before), SIG_ERR);

    // kFlush is left out because it takes no argument. The last command is unknown and must be
    // refused too.
    for (const u32 command : {kGetTermios, kSetTermios, kRead, kWrite, kWait, 0xC0044D73})
        EXPECT_EQ(uart.ioctl(command, kWildPointer), -1) << command;
    EXPECT_EQ(uart.move(kWrite, kWildPointer, ~0U), -1);
    EXPECT_EQ(chip.lines[0].sent, Bytes());
}

TEST_F(Bridge, ShowsItsPinsInBothOrders)
{
    cfg.expanderDirection = 0;
    auto &chip = fitOnI2c();
    // 0x13 is 0001 0011; read from the other end it is 1100 1000, or 0xc8. The device and
    // readGpioChgState give the reversed order, readGpioState the chip's own.
    chip.pins = 0x13;
    board.load();
    EXPECT_TRUE(board.logged("SWITCH_STATUS = 0xc8"));
    EXPECT_EQ(Device("zelMisc").query<u8>(kGetPins), 0xc8);
    u8 pins = 0;
    EXPECT_EQ(board.call("I2C2UART_readGpioState", out(pins)), 0);
    EXPECT_EQ(pins, 0x13);
    EXPECT_EQ(board.call("I2C2UART_readGpioChgState", out(pins)), 0);
    EXPECT_EQ(pins, 0xc8);
    chip.port().failNext();
    u8 failed = 0xEE;
    EXPECT_EQ(Device("zelMisc").ioctl(kGetPins, &failed), -1);
    EXPECT_EQ(failed, 0xEE);
    for (const char *read : {"I2C2UART_readGpioState", "I2C2UART_readGpioChgState"}) {
        chip.port().failNext();
        EXPECT_EQ(board.call(read, out(failed)), -1) << read;
        EXPECT_EQ(failed, 0xEE) << read;
    }

    // Without a value the command must not write, so the pins stay at 0x13.
    writeProc("I2C2UART", "w b");
    EXPECT_EQ(chip.pins, 0x13);
    writeProc("I2C2UART", "w b 7e");
    writeProc("I2C2UART", "r b");
    // The write and the read back each log the line once.
    EXPECT_EQ(board.logCount("reg:0xb val:0x:7e"), 2U);
}

TEST_F(Bridge, LeavesNothingWhenTheChipIsSilent)
{
    fitOnI2c().port().failAll();
    board.load();
    EXPECT_TRUE(board.logged("set iic2uart gpio direction set fail !"));
    EXPECT_FALSE(Device::exists("zelUart3"));
    EXPECT_FALSE(board.pin(kInterruptPin).isClaimed());
    // The misc device is there even without the bridge, so the request has to fail and not find a
    // chip half set up.
    EXPECT_EQ(Device("zelMisc").send(kGetPins, u8{}), -1);
}

}  // namespace
