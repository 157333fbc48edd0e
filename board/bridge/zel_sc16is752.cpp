// The SC16IS752 dual UART.
#include "board/bridge/bridge.h"
#include "core/hwid/zel_hwid.h"
#include "lib/byte_order.h"

namespace zel::bridge::sc16is752 {
namespace {

// Drives the chip by register transfers and offers that to the shared bridge code through the
// kChip table. Interrupt work enters at service(), which asks each channel for its source and then
// fills the receive ring, sends queued bytes or recovers from a line error. Outgoing bytes pass
// through I2C2UART_write(), one at a time, after a wait for the transmitter. Register sequences
// that must not be split share one Access, while code that sleeps or polls takes a new one per
// transfer, so the other channel gets its turn.
constexpr u8 kRegDll = 0x00;  // these two while the divisor latch is open
constexpr u8 kRegDlh = 0x01;
constexpr u8 kRegIer = 0x01;
constexpr u8 kRegIir = 0x02;  // when read
constexpr u8 kRegFcr = 0x02;  // when written
constexpr u8 kRegLcr = 0x03;
constexpr u8 kRegMcr = 0x04;
constexpr u8 kRegLsr = 0x05;
constexpr u8 kRegIoDir = 0x0A;
constexpr u8 kRegIoState = 0x0B;
constexpr u8 kRegEfcr = 0x0F;

constexpr u8 kCommandRead = 0x80;
constexpr u8 kCommandRegister = 0x01;  // the chip ignores this bit

constexpr u8 kIerReceive = 0x01;
constexpr u8 kIerTransmit = 0x02;
constexpr u8 kIerLineStatus = 0x04;
constexpr u8 kIirNothingPending = 0x01;
// Leaves out bit 0, the nothing-pending flag, and the top two bits, which show that the FIFOs are
// on.
constexpr u8 kIirSource = 0x3E;
constexpr u8 kFcrOn = 0x41;  // with the second trigger level
constexpr u8 kFcrResetReceive = 0x02;
constexpr u8 kFcrResetTransmit = 0x04;
constexpr u8 kLcr8n1 = 0x03;
constexpr u8 kLcrBreakAndForcedParity = 0x60;
constexpr u8 kLcrLatch = 0x80;
constexpr u8 kMcrPrescaler = 0x80;
constexpr u8 kLsrDataReady = 0x01;
constexpr u8 kLsrTransmitEmpty = 0x20;
constexpr u8 kEfcrRs485 = 0x11;

// The receive time-out reports bytes that stay below the trigger level when no more follow;
// without it the tail of a message would wait in the FIFO.
enum Source : u8 { TransmitEmpty = 0x02, ReceiveData = 0x04, LineError = 0x06, ReceiveTimeOut = 0x0C };

constexpr u32 kPrescaler = 4;
constexpr u32 kFewestDataBits = 5;
constexpr u32 kBusyPolls = 400;
constexpr u32 kSleepingPolls = 4;
constexpr u32 kPollMs = 10;

constexpr BusErrors kReadErrors{"I2C2UART_writeReg: I2C fail to read reg", "I2C2UART_writeReg: SPI fail to read reg"};
constexpr BusErrors kWriteErrors{"I2C2UART_writeReg: I2C fail to write reg",
                                 "I2C2UART_writeReg: SPI fail to write reg"};

// Register 5 on channel 1 gives 0x28 | 0x02 = 0x2A, and a register read sends it as 0xAB.
// Registers up to 0x0F reach 0x78, which leaves bit 7 free for the read flag.
constexpr u8 subAddress(u32 reg, u32 channel) { return reg << 3 | channel << 1; }

std::optional<u8> I2C2UART_readReg(const Access &access, u32 reg, u32 channel)
{
    return access.readRegister(kCommandRead | kCommandRegister | subAddress(reg, channel), kReadErrors);
}

bool I2C2UART_writeReg(const Access &access, u32 reg, u8 value, u32 channel)
{
    return access.writeRegister(kCommandRegister | subAddress(reg, channel), value, kWriteErrors);
}

// ---- Switching a channel on and off ----

bool resetFifo(const Channel &channel, u8 which)
{
    // The FIFOs stay on and the one not named keeps its bytes, since kFcrOn goes along with a
    // single reset bit.
    if (!I2C2UART_writeReg(hold(), kRegFcr, kFcrOn | which, channel.index))
        return false;
    // Slept without the lock: the Access above ended with its statement, so the other channel can
    // use the chip meanwhile.
    JOQ_msleep(kFifoResetMs);
    return I2C2UART_writeReg(hold(), kRegFcr, kFcrOn, channel.index);
}

std::optional<u8> readIer(const Access &access, u32 channel)
{
    return check(I2C2UART_readReg(access, kRegIer, channel), "read SC16IS752_IER fail !");
}

bool I2C2UART_enableInt(const Access &access, u32 channel)
{
    const std::optional<u8> ier = readIer(access, channel);
    // The transmit bit stays as it was found. The last read shows that the chip still answers; its
    // value is not compared.
    return ier &&
           check(I2C2UART_writeReg(access, kRegIer, *ier | kIerReceive | kIerLineStatus, channel),
                 "enable iic2uart TX RX Int fail !") &&
           readIer(access, channel);
}

bool I2C2UART_disableInt(const Access &access, u32 channel)
{
    const std::optional<u8> ier = readIer(access, channel);
    // The line status interrupt stays on, which is why recoverFromLineError() has to expect a
    // closed channel.
    return ier && check(I2C2UART_writeReg(access, kRegIer, *ier & ~(kIerReceive | kIerTransmit), channel),
                        "disable iic2uart TX RX Int fail !");
}

bool I2C2UART_enableFIFO(const Access &access, u32 channel)
{
    return check(I2C2UART_writeReg(access, kRegFcr, kFcrOn | kFcrResetReceive | kFcrResetTransmit, channel),
                 "I2C2UART_enableFIFO: enable FIFO fail !");
}

bool enable(const Channel &channel)
{
    const Access access = hold();
    // The FIFOs are emptied before the interrupts come on, so old bytes do not raise one.
    return check(I2C2UART_enableFIFO(access, channel.index), "enable fail !") &&
           check(I2C2UART_enableInt(access, channel.index), "enable iic2uart IRQ fail !");
}

bool disable(const Channel &channel)
{
    const Access access = hold();
    return check(I2C2UART_writeReg(access, kRegFcr, 0, channel.index), "I2C2UART_disableFIFO: disable FIFO fail !") &&
           check(I2C2UART_disableInt(access, channel.index), "diable i2c2uart isr fail !");
}

void enableRs485(const Channel &channel)
{
    const Access access = hold();
    if (!I2C2UART_writeReg(access, kRegEfcr, kEfcrRs485, channel.index))
        return;
    // Read back for the log alone. The function has no result, so a failure shows in the log and
    // the start goes on.
    if (const std::optional<u8> efcr = I2C2UART_readReg(access, kRegEfcr, channel.index))
        ZEL_INFO("reg[SC16IS752_EFCR]_0 = 0x%x", *efcr);
}

// ---- Line settings ----

bool writeLcr(const Access &access, u8 value, u32 channel)
{
    return check(I2C2UART_writeReg(access, kRegLcr, value, channel),
                 "I2C2UART_setTermios: write LCR register FIFO fail !");
}

// With the latch open.
bool writeDivisor(const Access &access, u32 baudRate, u32 channel)
{
    const std::optional<u8> mcr =
        check(I2C2UART_readReg(access, kRegMcr, channel), "I2C2UART_setTermios: read MCR register fail !");
    if (!mcr)
        return false;
    // The crystal is divided by 4 when the prescaler bit is set. At 8 MHz without it, 16 samples
    // per bit and 9600 baud give 8000000 / 16 / 9600 = 52, rounded down.
    const u32 clockHz = gI2C2Uart_ModuleObj->crystalHz / ((*mcr & kMcrPrescaler) != 0 ? kPrescaler : 1);
    const u32 divisor = clockHz / kSamplesPerBit / baudRate;
    // Zero means a rate above what the clock can give: at 8 MHz and 16 samples per bit, anything
    // over 500000 baud. The upper limit keeps the divisor within the two registers.
    if (divisor == 0 || divisor > kMaxDivisor)
        return false;

    if (!check(I2C2UART_writeReg(access, kRegDll, byteOf(divisor, 0), channel),
               "I2C2UART_setTermios: write DLL register FIFO fail !") ||
        !check(I2C2UART_writeReg(access, kRegDlh, byteOf(divisor, 1), channel),
               "I2C2UART_setTermios: write DLH register FIFO fail !"))
        return false;

    // The values are read for the log, yet a failed read fails the whole setting.
    const std::optional<u8> low = I2C2UART_readReg(access, kRegDll, channel);
    const std::optional<u8> high = low ? I2C2UART_readReg(access, kRegDlh, channel) : std::nullopt;
    if (!low || !high)
        return false;
    ZEL_INFO("SC16IS752_DLL value=0x%02x", *low);
    ZEL_INFO("SC16IS752_DLH value=0x%02x", *high);
    return true;
}

// The line ends as 8 data bits, no parity and one stop bit, whatever the caller asks for and reads back.
bool I2C2UART_setTermios(Channel &channel, const I2C2UartTermios &termios)
{
    // Refused here because writeDivisor() divides by it.
    if (termios.baudRate == 0)
        return false;

    // Held to the end: while the latch is open, registers 0 and 1 are the divisor, and a transfer
    // for data or interrupts in between would hit it.
    const Access access = hold();
    const std::optional<u8> lcr =
        check(I2C2UART_readReg(access, kRegLcr, channel.index), "I2C2UART_setTermios: read LCR register fail !");
    if (!lcr)
        return false;
    // 8 data bits with stopBits 0 give 0x03, written below as 0x83 with the latch bit. This format
    // lasts while the latch is open; kLcr8n1 then replaces it and closes the latch.
    const u8 format = (termios.dataBits - kFewestDataBits) | termios.stopBits << 2;
    if (!writeLcr(access, kLcrLatch | (*lcr & kLcrBreakAndForcedParity) | format, channel.index))
        return false;

    if (writeDivisor(access, termios.baudRate, channel.index) &&
        check(I2C2UART_readReg(access, kRegLcr, channel.index), "read LCR register fail !") &&
        writeLcr(access, kLcr8n1, channel.index)) {
        // Stored after the last write has succeeded, so a failed call leaves the earlier settings
        // for getTermios() and the next open.
        channel.termios = termios;
        return true;
    }
    writeLcr(access, kLcr8n1, channel.index);  // or data would go into the divisor
    return false;
}

// ---- Data ----

std::optional<u8> I2C2UART_read(const Channel &channel)
{
    // A closed channel, a failed transfer and an empty FIFO all give no value, and receive() ends
    // its run on each of them.
    if (!channel.isOpen)
        return std::nullopt;
    const Access access = hold();
    const std::optional<u8> lsr =
        check(I2C2UART_readReg(access, kRegLsr, channel.index), "I2C2UART_read: read LSR register fail !");
    // The status decides whether a byte is there, as the data register itself cannot tell an empty
    // FIFO from a real byte.
    if (!lsr || (*lsr & kLsrDataReady) == 0)
        return std::nullopt;
    return access.readData(kCommandRead | subAddress(0, channel.index));
}

bool waitForTransmitter(u32 channel)
{
    const bool busy = productLine() == ZEL_PRDT_LINE_OMU || productLine() == ZEL_PRDT_LINE_YRM;
    // Two product lines poll up to 400 times without a sleep; the others poll up to 4 times with
    // 10 ms after each, about 40 ms in all. The lock is taken anew for each poll.
    for (u32 poll = 0; poll < (busy ? kBusyPolls : kSleepingPolls); ++poll) {
        const std::optional<u8> lsr = check(I2C2UART_readReg(hold(), kRegLsr, channel), "read LSR register fail !");
        if (!lsr)
            return false;
        if ((*lsr & kLsrTransmitEmpty) != 0)
            return true;
        if (!busy)
            JOQ_msleep(kPollMs);
    }
    ZEL_INFO("I2C2UART_write: write fifo isn't empty, can not write date!");
    return false;
}

bool I2C2UART_write(const Channel &channel, u8 byte)
{
    // The lock is free between the wait and this write; sendMutex in sendQueued() keeps a second
    // sender from filling the transmitter in that gap.
    return requireOpen(channel) && waitForTransmitter(channel.index) &&
           hold().writeData(subAddress(0, channel.index), byte);
}

Pass receive(Channel &channel)
{
    u32 count = 0;
    // The limit ends a long run so that the other channel is serviced too. Served then makes the
    // worker check the line and come back if the chip still asks.
    while (count < kMaxReceiveRun && !JOQ_thrShouldStop()) {
        const std::optional<u8> byte = I2C2UART_read(channel);
        if (!byte)
            break;
        ++count;
        // A full ring ends the run; the byte just read is not kept but still counts as served.
        if (channel.received.push(bytesOf(*byte)) == 0)
            break;
    }
    channel.hReadWait.wake();
    return count > 0 ? Pass::Served : Pass::Idle;
}

Pass recoverFromLineError(Channel &channel)
{
    // This interrupt outlives the close, and must not bring the others back. Reading the status ends it.
    if (!channel.isOpen)
        return I2C2UART_readReg(hold(), kRegLsr, channel.index) ? Pass::Served : Pass::Idle;
    // Drops the bytes in the ring as well as those in the FIFO. enable() then resets both FIFOs
    // and sets the interrupts again.
    I2C2UART_flushInBuf(channel);
    return enable(channel) ? Pass::Served : Pass::Idle;
}

Pass serviceChannel(Channel &channel)
{
    // Keeps open and release out while the channel is serviced, so isOpen does not change under
    // the handlers below.
    const Lock lock(channel.mutex);
    const std::optional<u8> iir = check(I2C2UART_readReg(hold(), kRegIir, channel.index), "read IIR reg fail !");
    // A failed read also counts as idle, so the worker waits before it tries again instead of
    // looping on a dead bus.
    if (!iir || (*iir & kIirNothingPending) != 0)
        return Pass::Idle;

    // 0xC4 masks to 0x04, received data, and 0xCC to 0x0C, the receive time-out.
    switch (const u8 source = *iir & kIirSource) {
    case LineError:
        return recoverFromLineError(channel);
    case ReceiveData:
    case ReceiveTimeOut:
        return receive(channel);
    case TransmitEmpty:
        if (!sendQueued(channel))
            ZEL_ERROR("can't write data !");
        return Pass::Idle;
    default:
        ZEL_INFO("I2C2UART_kWorkqueCallBack: no process IRQ, the IRQ sourc 0x%x", source);
        return Pass::Idle;
    }
}

Pass service()
{
    Pass pass = Pass::Idle;
    for (Channel &channel : gI2C2Uart_ModuleObj->channels)
        pass = std::max(pass, serviceChannel(channel));
    return pass;
}

// "r <register>" and "w <register> <value>", on channel 0.
int I2C2UART_procWrite(CommandLine line)
{
    const char command = line.letter();
    // Skips the character between the command and the register.
    line.letter();
    const std::optional<u32> reg = line.hex();
    // A read needs no value; the 0 stands in so that the check below lets it pass. Numbers are
    // hexadecimal: "w 3 83" writes 0x83 to register 3.
    const std::optional<u32> value = command == 'w' ? line.hex() : 0;
    if ((command != 'r' && command != 'w') || !reg || !value) {
        ZEL_ERROR("I2C2UART_procWrite error!");
        return 0;
    }

    const Access access = hold();
    const std::optional<u8> read = command == 'r' ? I2C2UART_readReg(access, *reg, 0) : std::nullopt;
    const bool done = command == 'r' ? read.has_value() : I2C2UART_writeReg(access, *reg, *value, 0);
    ZEL_INFO("reg:0x%x val:0x:%x", *reg, read ? *read : *value);
    return done ? 0 : -1;
}

// start() tests the optional entries before it calls them, so startClocks and enableInterrupts can
// be left out here. The pin registers are addressed through channel 0, as the chip has one set for
// both channels.
constexpr Chip kChip{
    .type = ZEL_BRIDGE_SC16IS752,
    .notFitted = "new hardware version!",
    .defaultCrystalHz = 8'000'000,
    .procName = "I2C2UART",
    .procOps = {.read = [](ProcOutput) { return 0; }, .write = I2C2UART_procWrite},
    .enableRs485 = enableRs485,
    .enable = enable,
    .disable = disable,
    .setTermios = I2C2UART_setTermios,
    .resetReceiveFifo = [](const Channel &channel) { return resetFifo(channel, kFcrResetReceive); },
    .resetTransmitFifo = [](const Channel &channel) { return resetFifo(channel, kFcrResetTransmit); },
    .write = I2C2UART_write,
    .service = service,
    .setExpanderDirection = [](const Access &access, u8 pins) { return I2C2UART_writeReg(access, kRegIoDir, pins, 0); },
    .readExpander = [](const Access &access) { return I2C2UART_readReg(access, kRegIoState, 0); },
    .writeExpander = [](const Access &access, u8 pins) { return I2C2UART_writeReg(access, kRegIoState, pins, 0); },
};

}  // namespace
}  // namespace zel::bridge::sc16is752

namespace zel {

// Gives 0 without starting anything when the configuration names another chip.
int ZEL_i2c2uartInit() { return bridge::start(bridge::sc16is752::kChip); }
int ZEL_i2c2uartExit() { return bridge::stop(bridge::sc16is752::kChip); }

}  // namespace zel
