// The DMA sequences that identify, erase, program and verify the flash of a TW8836.
#include "mcu/tw88xx/tw88xx_flash.h"

#include "lib/byte_order.h"
#include "lib/crc16.h"
#include "lib/log.h"

namespace zel {
namespace {

using Registers = Tw88xxRegisters;
using Page = Registers::Page;

constexpr u8 kChipIdReg = 0x00;  // on the general page
constexpr u8 kTw8836Id = 0x36;
constexpr u32 kChipIdReads = 3;
constexpr std::array<u8, 3> kFlashId{0xEF, 0x40, 0x15};

// On the CPU's page.
enum Reg : u8 {
    XmemAddressHigh = 0xDB,
    XmemAddressLow = 0xDC,
    XmemData = 0xDD,
    CpuControl = 0xEC,
    CpuControlKey = 0xED,
    CrcHigh = 0xEE,
    DmaMode = 0xF3,
    DmaControl = 0xF4,
    LengthHigh = 0xF5,
    TargetHigh = 0xF6,
    TargetLow = 0xF7,
    LengthMiddle = 0xF8,
    LengthLow = 0xF9,
    SpiCommand = 0xFA,
    AddressHigh = 0xFB,
    AddressMiddle = 0xFC,
    AddressLow = 0xFD,
};

enum Mode : u8 { CommandOnly = 0x41, CommandAndAddress = 0x44, FromXmem = 0xC4, ToXmemWithCrc = 0xE5 };
enum Start : u8 { StartRead = 0x01, StartWrite = 0x03, StartWriteAndWait = 0x07 };
enum Spi : u8 { Program = 0x02, ReadStatus = 0x05, WriteEnable = 0x06, FastRead = 0x0B, Erase = 0x20, ReadId = 0x9F };

constexpr u8 kDmaBusy = 0x01;
constexpr u8 kBufferPage = static_cast<u8>(Page::Cpu);
constexpr std::array<u8, 2> kCpuControlKey{0x55, 0xAA};
constexpr u32 kXmemByteUs = 20;

// ---- Transfers ----

struct Polling {
    u32 reads;
    void (*pause)(u32 time);  // before each read
    u32 time;
    bool outlastsFailedReads = false;
};

constexpr Polling kIdPolling{10, JOQ_udelay, 20, true};
constexpr Polling kProgramPolling{10, JOQ_udelay, 20};
constexpr Polling kCommandPolling{10, JOQ_msleep, 1};
constexpr Polling kErasePolling{20, JOQ_msleep, 50};

struct Outcome {
    int error = 0;  // of the bus; a time-out is none
    u32 reads = 0;
    u8 control = kDmaBusy;  // as last read

    [[nodiscard]] bool ready() const { return (control & kDmaBusy) == 0; }
};

// Waits for a transfer, unless starting it has failed.
Outcome await(const Registers &registers, int started, const Polling &polling)
{
    Outcome outcome{.error = started};
    while (outcome.error == 0 && !outcome.ready() && outcome.reads < polling.reads) {
        polling.pause(polling.time);
        ++outcome.reads;
        if (registers.MCUI2C_TW8825RegRead(DmaControl, outcome.control) != 0 && !polling.outlastsFailedReads)
            outcome.error = -1;
    }
    return outcome;
}

int start(const Registers &registers, std::initializer_list<RegValue> setUp, Start how)
{
    return registers.writeAll(setUp) == 0 ? registers.MCUI2C_TW8825RegWrite(DmaControl, how) : -1;
}

int startAt(const Registers &registers, u32 address, Start how)
{
    return start(
        registers,
        {{AddressHigh, byteOf(address, 2)}, {AddressMiddle, byteOf(address, 1)}, {AddressLow, byteOf(address, 0)}},
        how);
}

// Between a page of the flash and the start of the extended memory.
int startPageTransfer(const Registers &registers, Mode mode, Spi command, u32 address, Start how)
{
    const int result = registers.writeAll({{DmaMode, mode},
                                           {TargetHigh, 0},
                                           {TargetLow, 0},
                                           {LengthHigh, 0},
                                           {LengthMiddle, byteOf(Tw88xxFlash::kPageSize, 1)},
                                           {LengthLow, 0},
                                           {SpiCommand, command}});
    return result == 0 ? startAt(registers, address, how) : -1;
}

int startIdRead(const Registers &registers)
{
    return start(registers,
                 {{DmaMode, CommandOnly},
                  {TargetHigh, kBufferPage},
                  {TargetLow, Registers::kBuffer},
                  {LengthHigh, 0},
                  {LengthMiddle, 0},
                  {LengthLow, kFlashId.size()},
                  {SpiCommand, ReadId}},
                 StartRead);
}

// Only the end of this transfer is of interest, and not the status.
int startStatusRead(const Registers &registers)
{
    return start(registers,
                 {{DmaMode, CommandOnly},
                  {LengthHigh, 0},
                  {TargetHigh, kBufferPage},
                  {TargetLow, Registers::kBuffer},
                  {LengthMiddle, 0},
                  {LengthLow, 1},
                  {SpiCommand, ReadStatus}},
                 StartRead);
}

int MCUI2C_TW8836WriteEn(const Registers &registers)
{
    if (registers.select(Page::Cpu) != 0)
        return -1;
    const int started =
        start(registers,
              {{DmaMode, CommandOnly}, {SpiCommand, WriteEnable}, {LengthHigh, 0}, {LengthMiddle, 0}, {LengthLow, 0}},
              StartWrite);
    const Outcome outcome = await(registers, started, kCommandPolling);
    if (outcome.error != 0)
        return outcome.error;
    return outcome.ready() ? 0 : ZEL_FAIL("wait WriteFlash for ready timeout(0x%x)!", outcome.control);
}

// ---- The three stages of writing a page ----

int fillXmem(const Registers &registers, Bytes page)
{
    int result = registers.writeAll({{XmemAddressHigh, 0}, {XmemAddressLow, 0}});
    for (const u8 byte : page) {
        result |= registers.MCUI2C_TW8825RegWrite(XmemData, byte);
        JOQ_udelay(kXmemByteUs);
    }
    return result;
}

int MCUI2C_TW8836Put2Xmem(const Registers &registers, Bytes page)
{
    int result = registers.select(Page::Cpu);
    if (result == 0) {
        result = registers.MCUI2C_TW8836AccessXmem(true) == 0 ? fillXmem(registers, page) : -1;
        result |= registers.MCUI2C_TW8836AccessXmem(false);
    }
    return result == 0 ? 0 : ZEL_FAIL("wait xmem for ready timeout!");
}

// A time-out is no failure here: the CRC tells whether the page got there.
int MCUI2C_TW8836WriteFlashFromXmem(const Registers &registers, u32 address)
{
    const bool enabled = MCUI2C_TW8836WriteEn(registers) == 0 && registers.select(Page::Cpu) == 0;
    const int started = enabled ? startPageTransfer(registers, FromXmem, Program, address, StartWriteAndWait) : -1;
    const Outcome program = await(registers, started, kProgramPolling);
    if (!program.ready())
        ZEL_ERROR("wait WriteFlash for ready timeout(0x%x)!", program.control);

    const Outcome status = await(registers, startStatusRead(registers) | program.error, kCommandPolling);
    if (!status.ready())
        ZEL_ERROR("TW8836 Flash write timeout!");
    return status.error;
}

int MCUI2C_TW8836CheckCrc(const Registers &registers, u32 address, Bytes page)
{
    if (startPageTransfer(registers, ToXmemWithCrc, FastRead, address, StartRead) != 0)
        return ZEL_FAIL("check crc i2c failed!");
    if (const Outcome outcome = await(registers, 0, kCommandPolling); !outcome.ready())
        return ZEL_FAIL("wait DMA read for ready timeout(0x%x)!", outcome.control);

    std::array<u8, 2> crc{};
    return registers.readAll(CrcHigh, crc) == 0 && loadBe16(crc) == crc16Xmodem(page) ? 0 : -1;
}

// ---- Other steps ----

bool isAlive(const Registers &registers)
{
    if (registers.select(Page::General) != 0)
        return false;
    u8 id = 0;
    for (u32 reads = 0; reads < kChipIdReads && id != kTw8836Id; ++reads) {
        if (registers.MCUI2C_TW8825RegRead(kChipIdReg, id) != 0)
            return false;
    }
    return id == kTw8836Id;
}

int checkEraseStep(const Outcome &outcome, Site site = {})
{
    if (outcome.ready())
        return 0;
    return ZEL_FAIL_AT(site, "TW8836 Flash Erase failed! i = %u, ret = 0x%x.", outcome.reads, outcome.error);
}

}  // namespace

int Tw88xxFlash::identify() const
{
    const Lock lock(mutex_);
    if (!isAlive(registers_))
        return ZEL_FAIL("8836 is not alive!");
    if (registers_.MCUI2C_TW8836AccessXmem(false) != 0)
        return ZEL_FAIL("wait xmem for ready timeout!");
    if (registers_.select(Page::Cpu) != 0 || startIdRead(registers_) != 0)
        return ZEL_FAIL("8836 i2c failed!");
    if (!await(registers_, 0, kIdPolling).ready())
        return ZEL_FAIL("8836 wait dma timeout!");

    std::array<u8, kFlashId.size()> id{};
    return registers_.readAll(Registers::kBuffer, id) == 0 && id == kFlashId ? 0 : ZEL_FAIL("8836 flash is not alive!");
}

void Tw88xxFlash::MCUI2C_TW8836Halt(Cpu state) const
{
    const Lock lock(mutex_);
    const u8 value = static_cast<u8>(state);
    if (registers_.select(Page::Cpu) != 0 || registers_.MCUI2C_TW8825RegWrite(CpuControlKey, kCpuControlKey[0]) != 0 ||
        registers_.MCUI2C_TW8825RegWrite(CpuControlKey, kCpuControlKey[1]) != 0 ||
        registers_.MCUI2C_TW8825RegWriteAndCheck(CpuControl, value) != 0)
        ZEL_ERROR("Send cmd(%u) to TW8825 failed!", value);
}

int Tw88xxFlash::MCUI2C_TW8836FlashSectorErase(u32 address) const
{
    const Lock lock(mutex_);
    int enabled = registers_.select(Page::Cpu);
    static_cast<void>(registers_.MCUI2C_TW8836AccessXmem(false));  // an erase does not need the memory
    enabled |= MCUI2C_TW8836WriteEn(registers_);
    if (enabled != 0)
        ZEL_ERROR("TW8836 Flash write enable failed!");

    ZEL_INFO("TW8836 Flash Erase Sector addr = %u.", address);
    const int setUp = registers_.writeAll({{DmaMode, CommandAndAddress}, {SpiCommand, Erase}});
    const int started = setUp == 0 ? startAt(registers_, address, StartWriteAndWait) : -1;
    const int erased = checkEraseStep(await(registers_, started, kErasePolling));
    return enabled | checkEraseStep(await(registers_, startStatusRead(registers_) | erased, kErasePolling));
}

int Tw88xxFlash::MCUI2C_TW8836ProcUpgrade(u32 address, const PageData &page) const
{
    const Lock lock(mutex_);
    if (MCUI2C_TW8836Put2Xmem(registers_, page) != 0)
        return ZEL_FAIL("TW8836 put xmem error!");
    if (MCUI2C_TW8836WriteFlashFromXmem(registers_, address) != 0)
        return ZEL_FAIL("TW8836 write flash error!");
    return MCUI2C_TW8836CheckCrc(registers_, address, page) == 0 ? 0 : ZEL_FAIL("TW8836 crc-16 check error!");
}

}  // namespace zel
