// The WK2168 UART, of whose four sub-channels the first two are used.
#include "board/bridge/bridge.h"
#include "lib/byte_order.h"
#include "lib/deadline.h"

namespace zel::bridge::wk2168 {
namespace {

enum Page : u8 { Page0, Page1, Global };

struct Register {
    Page page;
    u8 number;
};

constexpr Register kGena{Global, 0x00};
constexpr Register kGier{Global, 0x10};
constexpr Register kGifr{Global, 0x11};
constexpr Register kGpdir{Global, 0x21};
constexpr Register kGpdat{Global, 0x31};
constexpr Register kScr{Page0, 0x04};
constexpr Register kLcr{Page0, 0x05};
constexpr Register kFcr{Page0, 0x06};
constexpr Register kSier{Page0, 0x07};
constexpr Register kSifr{Page0, 0x08};
constexpr Register kTfcnt{Page0, 0x09};
constexpr Register kRfcnt{Page0, 0x0A};
constexpr Register kFsr{Page0, 0x0B};
constexpr Register kRs485{Page0, 0x0F};
constexpr Register kBaud1{Page1, 0x04};
constexpr Register kBaud0{Page1, 0x05};
constexpr Register kPres{Page1, 0x06};
constexpr Register kRftl{Page1, 0x07};
constexpr Register kTftl{Page1, 0x08};
constexpr Register kRs485Page1{Page1, 0x0F};
constexpr u8 kRegSpage = 0x03;  // on both pages
constexpr u8 kRegFdat = 0x0D;
constexpr u8 kLastPagedRegister = 0x0F;
constexpr u8 kLastGlobalRegister = 0x3F;

constexpr u8 kCommandRead = 0x40;
constexpr u8 kCommandFifo = 0x80;

constexpr u8 kGenaAllClocks = 0x3F;
constexpr u8 kGierAllChannels = 0x0F;
constexpr u8 kScrRun = 0x03;
constexpr u8 kLcrTwoStopBits = 0x01;
constexpr u8 kLcrParityMode = 0x06;
constexpr u8 kLcrParityOn = 0x08;
constexpr u8 kFcrResetReceive = 0x01;
constexpr u8 kFcrResetTransmit = 0x02;
constexpr u8 kFcrOnAndReset = 0xFF;
constexpr u8 kInterruptReceive = 0x03;  // the trigger level and the time-out
constexpr u8 kInterruptError = 0x80;
constexpr u8 kFsrData = 0x08;
constexpr u8 kFsrParity = 0x10;
constexpr u8 kFsrFraming = 0x20;
constexpr u8 kFsrBreak = 0x40;
constexpr u8 kFsrOverflow = 0x80;
constexpr u8 kRs485Control = 0x03;
constexpr u8 kRs485ControlPage1 = 0x01;
constexpr u8 kReceiveTrigger = 28;

constexpr u32 kMaxMisses = 5;
constexpr u32 kByteTimeoutMs = 1000;
constexpr u32 kBusyPolls = 32;  // enough for a byte on a fast line, where a sleep would cost most of the rate

constexpr BusErrors kReadErrors{"VEM_i2cTransfer: I2C fail to read reg", "VEM_spiTransfer: SPI fail to read reg"};
constexpr BusErrors kWriteErrors{"VEM_i2cTransfer: I2C fail to write reg", "VEM_spiTransfer: SPI fail to write reg"};

// Only the worker counts.
struct ErrorCounts {
    std::atomic<u32> err_overflow;
    std::atomic<u32> err_linebreak;
    std::atomic<u32> err_fe;
    std::atomic<u32> err_pe;
};
constinit ErrorCounts gErrors{};

constexpr u8 address(u8 number, u32 channel) { return channel << 4 | number; }

std::optional<u8> I2C2UART_readRegByte(const Access &access, u8 command)
{
    return access.readRegister(kCommandRead | command, kReadErrors);
}

bool I2C2UART_writeRegByte(const Access &access, u8 command, u8 value)
{
    return access.writeRegister(command, value, kWriteErrors);
}

bool selectPage(const Access &access, Page page, u32 channel, const char *page0Error)
{
    return check(I2C2UART_writeRegByte(access, address(kRegSpage, channel), page),
                 page == Page0 ? page0Error : "I2C2UART_writeRegByte: set page1 reg failed!");
}

std::optional<u8> I2C2UART_readReg(const Access &access, Register reg, u32 channel = 0)
{
    if (reg.page == Global)
        return I2C2UART_readRegByte(access, reg.number);
    if (!selectPage(access, reg.page, channel, "I2C2UART_readReg: set page0 reg failed!"))
        return std::nullopt;
    return check(I2C2UART_readRegByte(access, address(reg.number, channel)), "I2C2UART_readRegByte: fail to read reg");
}

bool I2C2UART_writeReg(const Access &access, Register reg, u8 value, u32 channel = 0)
{
    if (reg.page == Global)
        return I2C2UART_writeRegByte(access, reg.number, value);
    return selectPage(access, reg.page, channel, "I2C2UART_writeRegByte: set page0 reg failed!") &&
           check(I2C2UART_writeRegByte(access, address(reg.number, channel), value),
                 "I2C2UART_writeRegByte: fail to write reg");
}

std::optional<u8> get(const Channel &channel, Register reg, const char *error, Site site = {})
{
    return check(I2C2UART_readReg(hold(), reg, channel.index), error, site);
}

bool set(const Channel &channel, Register reg, u8 value, const char *error, Site site = {})
{
    return check(I2C2UART_writeReg(hold(), reg, value, channel.index), error, site);
}

// ---- Switching the chip and a channel on and off ----

bool I2C2UART_initClk() { return check(I2C2UART_writeReg(hold(), kGena, kGenaAllClocks), "set clock failed!"); }

void I2C2UART_globalInt()
{
    if (!I2C2UART_writeReg(hold(), kGier, kGierAllChannels))
        ZEL_ERROR("global int init failed");
}

bool resetFifo(const Channel &channel, u8 which, const char *readError, const char *writeError)
{
    {
        const Access access = hold();
        const std::optional<u8> fcr = check(I2C2UART_readReg(access, kFcr, channel.index), readError);
        if (!fcr || !check(I2C2UART_writeReg(access, kFcr, *fcr | which, channel.index), writeError))
            return false;
    }
    JOQ_msleep(kFifoResetMs);
    return true;
}

bool I2C2UART_clearRdFIFO(const Channel &channel)
{
    return resetFifo(channel, kFcrResetReceive, "I2C2UART_clearRdFIFO: read FCR reg failed!",
                     "I2C2UART_clearRdFIFO: write reg FIFO fail!");
}

bool I2C2UART_clearWtFIFO(const Channel &channel)
{
    return resetFifo(channel, kFcrResetTransmit, "I2C2UART_clearWtFIFO: read FCR reg failed!",
                     "I2C2UART_clearWtFIFO: write reg FIFO fail!");
}

bool I2C2UART_enableInt(const Channel &channel)
{
    return set(channel, kRftl, kReceiveTrigger, "set RX trigger number failed!") &&
           set(channel, kTftl, 0, "set TX trigger number failed!") &&
           set(channel, kSier, kInterruptReceive | kInterruptError, "enable WK2168_SIER TX RX Int fail !");
}

bool enable(const Channel &channel)
{
    return check(set(channel, kFcr, kFcrOnAndReset, "I2C2UART_enableFIFO: enable FIFO fail !"), "enable fail !") &&
           check(I2C2UART_enableInt(channel), "enable iic2uart IRQ fail !");
}

bool disable(const Channel &channel)
{
    return set(channel, kFcr, 0, "I2C2UART_disableFIFO: disable FIFO fail !") &&
           check(set(channel, kSier, 0, "disable iic2uart TX RX Int fail !"), "diable i2c2uart isr fail !");
}

void enableRs485(const Channel &channel)
{
    const Access access = hold();
    if (!I2C2UART_writeReg(access, kRs485, kRs485Control, channel.index) ||
        !I2C2UART_writeReg(access, kRs485Page1, kRs485ControlPage1, channel.index))
        return;
    if (const std::optional<u8> control = I2C2UART_readReg(access, kRs485, channel.index))
        ZEL_INFO("reg[WK2168_RS485] = 0x%x", *control);
}

// ---- Line settings ----

// Nine data bits are eight and a parity bit: nothing else switches parity on.
bool setFormat(const Channel &channel, const I2C2UartTermios &termios)
{
    if (termios.dataBits != 8 && termios.dataBits != 9) {
        ZEL_RAW("bad dataBits %d\n", termios.dataBits);
        return false;
    }
    if (!check(termios.stopBits <= 2, "bad stopBits parameter!"))
        return false;
    const u8 parity = (termios.dataBits == 9 ? kLcrParityOn : 0) + termios.parity * 2;
    const u8 lcr = termios.stopBits == 2 ? parity | kLcrTwoStopBits : parity & (kLcrParityOn | kLcrParityMode);
    return set(channel, kLcr, lcr, "I2C2UART_setTermios: set LCR register fail !");
}

bool setBaudRate(const Channel &channel, u32 baudRate)
{
    constexpr u32 kHundred = 100;
    constexpr u32 kFractionSteps = 16;
    const u64 scaledClock = u64{kHundred} * gI2C2Uart_ModuleObj->crystalHz / kSamplesPerBit;
    const u64 hundredths = baudRate == 0 ? 0 : JOQ_divide(scaledClock, baudRate);
    if (!check(hundredths >= kHundred && hundredths < u64{kMaxDivisor + 1} * kHundred, "bad baudrate parameter !"))
        return false;

    const u32 divisor = static_cast<u32>(hundredths) / kHundred;
    const u8 fraction = static_cast<u32>(hundredths) % kHundred * kFractionSteps / kHundred;
    return set(channel, kBaud1, byteOf(divisor, 1), "I2C2UART_setTermios: set baud1 register fail !") &&
           set(channel, kBaud0, byteOf(divisor, 0), "I2C2UART_setTermios: set baud0 register fail !") &&
           set(channel, kPres, fraction, "I2C2UART_setTermios: set pres register fail !");
}

bool I2C2UART_setTermios(Channel &channel, const I2C2UartTermios &termios)
{
    if (!set(channel, kScr, kScrRun, "I2C2UART_setTermios: set SCR register fail !") || !setFormat(channel, termios) ||
        !setBaudRate(channel, termios.baudRate))
        return false;
    channel.termios = termios;
    return get(channel, kSier, "read SIER reg failed!").has_value();
}

// ---- Data ----

std::optional<u8> I2C2UART_read(const Channel &channel)
{
    if (!channel.isOpen)
        return std::nullopt;
    const std::optional<u8> fsr = get(channel, kFsr, "I2C2UART_read: read fifo status failed!");
    if (!fsr || (*fsr & (kFsrData | kFsrOverflow)) == 0)
        return std::nullopt;
    return hold().readData(kCommandFifo | kCommandRead | address(kRegFdat, channel.index));
}

// Returns when the byte has left the chip.
bool I2C2UART_write(const Channel &channel, u8 byte)
{
    if (!requireOpen(channel) || !hold().writeData(kCommandFifo | address(kRegFdat, channel.index), byte))
        return false;

    const Deadline deadline(kByteTimeoutMs);
    for (u32 poll = 0;; ++poll) {
        const std::optional<u8> waiting = get(channel, kTfcnt, "read fifo tx count failed!");
        if (waiting == 0)
            return true;
        if (!waiting || deadline.passed())
            return false;
        if (poll >= kBusyPolls)
            JOQ_msleep(1);
    }
}

// Empty after a failed access.
std::optional<Pass> receive(Channel &channel)
{
    u32 count = 0;
    for (u32 misses = 0; misses < kMaxMisses;) {
        if (count == kMaxReceiveRun || JOQ_thrShouldStop())
            return Pass::Unfinished;
        if (const std::optional<u8> byte = I2C2UART_read(channel)) {
            if (channel.received.push(bytesOf(*byte)) == 0)
                ZEL_ERROR("host RX buffer overflow!");
            ++count;
            misses = 0;
        } else if (get(channel, kRfcnt, "read rx count failed!")) {
            ++misses;
        } else {
            return std::nullopt;
        }
    }
    return count > 0 ? Pass::Served : Pass::Idle;
}

bool recoverFromError(const Channel &channel)
{
    const Access access = hold();
    const std::optional<u8> fsr = I2C2UART_readReg(access, kFsr, channel.index);
    if (!fsr)
        return false;
    gErrors.err_overflow += (*fsr & kFsrOverflow) != 0;
    gErrors.err_linebreak += (*fsr & kFsrBreak) != 0;
    gErrors.err_fe += (*fsr & kFsrFraming) != 0;
    gErrors.err_pe += (*fsr & kFsrParity) != 0;
    return I2C2UART_writeReg(access, kFcr, kFcrOnAndReset & ~kFcrResetTransmit, channel.index);
}

std::optional<Pass> serviceChannel(Channel &channel)
{
    const std::optional<u8> flags = get(channel, kSifr, "read sub int failed!");
    if (!flags)
        return std::nullopt;

    std::optional<Pass> pass = Pass::Idle;
    if ((*flags & kInterruptReceive) != 0) {
        pass = receive(channel);
        channel.hReadWait.wake();
    }
    if (!pass || (*flags & kInterruptError) == 0)
        return pass;
    return recoverFromError(channel) ? std::optional(std::max(*pass, Pass::Served)) : std::nullopt;
}

// A failed access ends the pass, and the next one comes as after an idle one.
Pass service()
{
    const std::optional<u8> pending = check(I2C2UART_readReg(hold(), kGifr), "read gobal int reg failed!");
    if (!pending)
        return Pass::Idle;

    Pass pass = Pass::Idle;
    for (Channel &channel : gI2C2Uart_ModuleObj->channels) {
        if ((*pending >> channel.index & 1) == 0)
            continue;
        const std::optional<Pass> served = serviceChannel(channel);
        if (!served)
            return Pass::Idle;
        pass = std::max(pass, *served);
    }
    return pass;
}

// ---- The proc file ----

struct ProcRequest {
    u32 reg = 0;
    u32 value = 0;
    u32 channel = 0;
    u32 page = 0;
};

bool readNumbers(CommandLine &line, std::initializer_list<u32 *> fields)
{
    return std::all_of(fields.begin(), fields.end(), [&line](u32 *field) {
        const std::optional<u32> number = line.hex();
        *field = number.value_or(0);
        return number.has_value();
    });
}

std::optional<Register> registerOf(const ProcRequest &request, const char *channelError)
{
    if (!check(request.page <= Global, "bad page value!") ||
        !check(request.channel < ZEL_UART_CHANNELS, channelError) ||
        request.reg > (request.page == Global ? kLastGlobalRegister : kLastPagedRegister))
        return std::nullopt;
    return Register{static_cast<Page>(request.page), static_cast<u8>(request.reg)};
}

bool procReadRegister(ProcRequest &request)
{
    const std::optional<Register> reg = registerOf(request, "I2C2UART_readReg: channelId is error !");
    const std::optional<u8> value = reg ? I2C2UART_readReg(hold(), *reg, request.channel) : std::nullopt;
    request.value = value.value_or(0);
    return value.has_value();
}

bool procWriteRegister(const ProcRequest &request)
{
    const std::optional<Register> reg = registerOf(request, "I2C2UART_writeReg: channelId is error !");
    return reg && I2C2UART_writeReg(hold(), *reg, request.value, request.channel);
}

bool sendTestPattern(u32 index)
{
    static constexpr u8 kPattern[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};
    ZEL_INFO("transition test, channel: %d", index);
    if (!check(index < ZEL_UART_CHANNELS, "channelId is error !"))
        return false;
    const Channel &channel = gI2C2Uart_ModuleObj->channels[index];
    const bool sent = std::ranges::all_of(kPattern, [&channel](u8 byte) { return I2C2UART_write(channel, byte); });
    ZEL_INFO("tx test done");
    return sent;
}

void logCounters()
{
    ZEL_INFO(" irq tiems: %u\n err_overflow: %u\n  err_linebreak: %u\n err_fe: %u\n err_pe: %u",
             gI2C2Uart_ModuleObj->irq_times.load(), gErrors.err_overflow.load(), gErrors.err_linebreak.load(),
             gErrors.err_fe.load(), gErrors.err_pe.load());
}

int I2C2UART_procWrite(CommandLine line)
{
    const char command = line.letter();
    line.letter();

    ProcRequest request;
    bool done = true;
    if (command == 'i')
        logCounters();
    else if (command == 'r' && readNumbers(line, {&request.reg, &request.channel, &request.page}))
        done = procReadRegister(request);
    else if (command == 'w' && readNumbers(line, {&request.reg, &request.value, &request.channel, &request.page}))
        done = procWriteRegister(request);
    else if (command == 't' && readNumbers(line, {&request.channel}))
        done = sendTestPattern(request.channel);
    else
        ZEL_ERROR("I2C2UART_procWrite error!");
    ZEL_INFO("reg:0x%x val:0x:%x channelId: %d page: %d", request.reg, request.value, request.channel, request.page);
    return done ? 0 : -1;
}

constexpr Chip kChip{
    .type = ZEL_BRIDGE_WK2168,
    .notFitted = "old hardware version!",
    .defaultCrystalHz = 12'000'000,
    .procName = "I2C2UART_WK2168",
    .procOps = {.read = [](ProcOutput) { return 0; }, .write = I2C2UART_procWrite},
    .needsProcFile = true,
    .startClocks = I2C2UART_initClk,
    .enableInterrupts = I2C2UART_globalInt,
    .enableRs485 = enableRs485,
    .enable = enable,
    .disable = disable,
    .setTermios = I2C2UART_setTermios,
    .resetReceiveFifo = I2C2UART_clearRdFIFO,
    .resetTransmitFifo = I2C2UART_clearWtFIFO,
    .write = I2C2UART_write,
    .service = service,
    .setExpanderDirection = [](const Access &access, u8 pins) { return I2C2UART_writeReg(access, kGpdir, pins); },
    .readExpander = [](const Access &access) { return I2C2UART_readReg(access, kGpdat); },
    .writeExpander = [](const Access &access, u8 pins) { return I2C2UART_writeReg(access, kGpdat, pins); },
};

}  // namespace
}  // namespace zel::bridge::wk2168

namespace zel {

int ZEL_i2c2uartInitWk2168() { return bridge::start(bridge::wk2168::kChip); }
int ZEL_i2c2uartExitWk2168() { return bridge::stop(bridge::wk2168::kChip); }

}  // namespace zel
