// The SPI NOR flash driver: the supported chips and their commands.
#include "board/flash/zel_spiFlash.h"

#include "board/flash/zel_spiFlashProc.h"
#include "core/hwid/zel_hwid.h"
#include "lib/byte_order.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/pieces.h"

namespace zel {
namespace {

constexpr u8 kWriteDisable = 0x04;
constexpr u8 kReadStatus = 0x05;
constexpr u8 kWriteEnable = 0x06;
constexpr u8 kWriteStatus2 = 0x31;
constexpr u8 kReadStatus2 = 0x35;
constexpr u8 kEnterFourByteMode = 0xB7;
constexpr u8 kLeaveFourByteMode = 0xE9;

constexpr u8 kStatusBusy = 1 << 0;
constexpr u8 kStatusWriteEnabled = 1 << 1;
constexpr u8 kStatus2Quad = 1 << 1;
constexpr u8 kStatus2Complement = 1 << 6;

constexpr u32 kPollIntervalMs = 1;
constexpr u32 kProgramPolls = 2001;
constexpr u32 kErasePolls = 5001;
constexpr u32 kStatusWriteMs = 10;
constexpr u32 kTimeoutMs = 20;
constexpr u32 kFullDuplexTimeoutMs = 3000;
constexpr int kFullDuplexChipValue = 64;

constexpr u32 kLongestHeader = 1 + kFourByteAddresses.addressBytes;
constexpr u32 kFrameSize = kLongestHeader + kFlashPageSize;
constexpr u32 kWindowSize = 16 * kFlashPageSize;
static_assert(kWindowSize / kFlashPageSize * kLongestHeader <= kFrameSize, "the frame holds the commands for a window");

// The first is the default. The MX25L25645G is driven with three address bytes, which reach its lower half.
constexpr FlashChip gSPI_NOR_FlashInfo[] = {
    {"S25FL127S", 0x1000000, 0x10000, 0x10000, &kThreeByteAddresses, false, 4, {0x01, 0x20, 0x18, 0x4D}},
    {"S25FL127S_128K", 0x1000000, 0x10000, 0x20000, &kThreeByteAddresses, false, 4, {0x01, 0x20, 0x18, 0x4D}},
    {"MX25L25645G", 0x2000000, 0x10000, 0x10000, &kThreeByteAddresses, false, 3, {0xC2, 0x20, 0x19}},
    {"W25Q256JV", 0x2000000, 0x10000, 0x10000, &kFourByteAddresses, true, 3, {0xEF, 0x40, 0x19}},
};

// ---- Single commands ----

// The command may already lie at the start of the frame.
bool exchange(Flash &flash, Bytes command, MutableBytes answer)
{
    const MutableBytes frame = flash.frame.first(command.size() + answer.size());
    const MutableBytes padding = frame.subspan(command.size());
    std::memmove(frame.data(), command.data(), command.size());
    std::ranges::fill(padding, 0);
    const VEM_SpiMsg message{frame.data(), frame.data(), frame.size(), 0, kFullDuplexTimeoutMs};
    if (!flash.spi.transfer(message))
        return false;
    std::ranges::copy(padding, answer.begin());
    return true;
}

bool send(Flash &flash, u8 command) { return spi_flash_cmd_write(flash, bytesOf(command)); }

// Puts a command and its address at the start of the frame, or behind so many others.
Bytes header(Flash &flash, const FlashAddressing &addressing, u8 command, u32 address, u32 index = 0)
{
    const u32 length = 1 + addressing.addressBytes;
    const MutableBytes bytes = flash.frame.span().subspan(index * length, length);
    bytes[0] = command;
    storeBe(bytes.subspan(1), address);
    return bytes;
}

bool waitUntilReady(Flash &flash, u32 polls)
{
    for (;;) {
        u8 status = 0;
        if (!spi_flash_cmd_write(flash, bytesOf(kReadStatus), mutableBytesOf(status)))
            return false;
        if ((status & (kStatusBusy | kStatusWriteEnabled)) == 0)
            return true;
        if (--polls == 0)
            return false;
        JOQ_msleep(kPollIntervalMs);
    }
}

// ---- The address mode. The FPGA shares the chip, so no operation may leave it at four bytes. ----

bool isFourByte(const FlashAddressing &addressing) { return &addressing == &kFourByteAddresses; }

bool enterMode(Flash &flash, const FlashAddressing &addressing)
{
    return !isFourByte(addressing) || send(flash, kEnterFourByteMode);
}

// Sends all the commands whatever fails.
bool leaveMode(Flash &flash, const FlashAddressing &addressing, std::initializer_list<u8> commands)
{
    bool sent = true;
    if (isFourByte(addressing)) {
        for (const u8 command : commands)
            sent &= send(flash, command);
    }
    return sent;
}

int abandon(Flash &flash, const FlashAddressing &addressing, int result)
{
    leaveMode(flash, addressing, {kLeaveFourByteMode, kWriteDisable});
    return result;
}

bool reaches(const Flash &flash, const FlashAddressing &addressing, u32 offset, u32 length)
{
    return liesWithin(offset, length, std::min(flash.chip->totalSize, addressing.reach));
}

// ---- Pages and sectors ----

// As one series, since preparing each page's transfer would cost half as much again as making it.
bool readWholePages(Flash &flash, const FlashAddressing &addressing, u32 address, u32 count)
{
    for (u32 page = 0; page < count; ++page)
        header(flash, addressing, addressing.read, address + page * kFlashPageSize, page);
    const VEM_SpiSeries series{flash.frame.data(), 1 + addressing.addressBytes, flash.window.data(), kFlashPageSize,
                               count};
    return VEM_spiTransferSeries(flash.spi.get(), &series) == 0;
}

// Fills the window. A read may cross the edge of a page, so it goes a page's length at a time from wherever it starts.
bool readPages(Flash &flash, const FlashAddressing &addressing, u32 address, u32 length)
{
    const auto readPage = [&](const Piece &page) {
        const Bytes command = header(flash, addressing, addressing.read, address + page.offset);
        return spi_flash_cmd_write(flash, command, flash.window.span().subspan(page.offset, page.length)) ? 0 : -1;
    };
    const u32 inSeries = flash.fullDuplex ? 0 : length - length % kFlashPageSize;
    return readWholePages(flash, addressing, address, inSeries / kFlashPageSize) &&
           forEachPiece(inSeries, length - inSeries, kFlashPageSize, readPage) == 0;
}

bool programPage(Flash &flash, const FlashAddressing &addressing, u32 address, Bytes data)
{
    if (!send(flash, kWriteEnable))
        return false;
    const u32 headerLength = header(flash, addressing, addressing.program, address).size();
    std::ranges::copy(data, flash.frame.begin() + headerLength);
    if (!spi_flash_cmd_write(flash, flash.frame.first(headerLength + data.size())) ||
        !waitUntilReady(flash, kProgramPolls))
        return false;
    return !isFourByte(addressing) || data.size() < kFlashPageSize || send(flash, kWriteDisable);
}

bool eraseSector(Flash &flash, const FlashAddressing &addressing, u32 address)
{
    return send(flash, kWriteEnable) &&
           spi_flash_cmd_write(flash, header(flash, addressing, addressing.eraseSector, address)) &&
           waitUntilReady(flash, kErasePolls);
}

// ---- Start ----

void ZEL_SPIFlashProbe(Flash &flash)
{
    const std::string_view name = flash.cfg->chipName ? flash.cfg->chipName : "";
    const FlashChip *named = findEntry(gSPI_NOR_FlashInfo, [&](const auto &row) { return row.name.starts_with(name); });
    flash.chip = named ? named : &gSPI_NOR_FlashInfo[0];
    ZEL_INFO("SPI Flash %s", flash.chip->name.data());
}

// On the platform's bus, the chip select's pin settings are not the flash's to make.
VEM_SpiDevParams withoutPinSettings(VEM_SpiDevParams device)
{
    device.csPinCfg = {.pinId = device.csPinCfg.pinId};
    std::span(device.reserved).back() = 0;
    return device;
}

}  // namespace

bool spi_flash_cmd_write(Flash &flash, Bytes command, MutableBytes answer)
{
    if (flash.fullDuplex)
        return exchange(flash, command, answer);
    const VEM_SpiMsg messages[] = {
        {command.data(), nullptr, command.size(), !answer.empty(), kTimeoutMs},
        {nullptr, answer.data(), answer.size(), 0, kTimeoutMs},
    };
    return VEM_spiTransfer(flash.spi.get(), messages, answer.empty() ? 1 : 2) == 0;
}

bool writeFlashRegister(Flash &flash, u8 command, u8 value)
{
    return send(flash, kWriteEnable) && spi_flash_cmd_write(flash, std::array{command, value});
}

int ZEL_spiFlashRead(Flash &flash, const FlashAddressing &addressing, u32 offset, u32 length, FlashStream take)
{
    const auto fail = [&, site = Site()] {
        return ZEL_FAIL_AT(site, "spiflash read error: offset = %#x ,len= %#x", offset, length);
    };
    const auto readWindow = [&](const Piece &piece) {
        if (!readPages(flash, addressing, offset + piece.done, piece.length))
            return fail();
        return take(piece.done, flash.window.first(piece.length));
    };

    if (!reaches(flash, addressing, offset, length))
        return fail();
    const int result = enterMode(flash, addressing) ? forEachPiece(0, length, kWindowSize, readWindow) : fail();
    if (result != 0)
        return abandon(flash, addressing, result);
    return leaveMode(flash, addressing, {kLeaveFourByteMode}) ? 0 : fail();
}

int ZEL_spiFlashWrite(Flash &flash, u32 offset, u32 length, FlashStream supply)
{
    const FlashAddressing &addressing = *flash.chip->addressing;
    const auto fail = [&, site = Site()](u32 now) {
        return ZEL_FAIL_AT(site, "Write failed offset: %#x , length: %#x  now: %#x", offset, length, now);
    };
    const auto fetch = [&](const Piece &page) { return supply(page.done, flash.window.first(page.length)); };
    const auto program = [&](const Piece &page) {
        if (const int result = fetch(page); result != 0)
            return result;
        return programPage(flash, addressing, page.offset, flash.window.first(page.length)) ? 0 : fail(page.offset);
    };

    if (offset % kFlashPageSize != 0 || !reaches(flash, addressing, offset, length))
        return ZEL_FAIL("spiflash write error: offset = %#x ,len= %#x", offset, length);
    // A dry run, so that data that cannot all be had leave the flash as it is.
    if (const int result = forEachPiece(offset, length, kFlashPageSize, fetch); result != 0)
        return result;

    const int result =
        enterMode(flash, addressing) ? forEachPiece(offset, length, kFlashPageSize, program) : fail(offset);
    if (result != 0)
        return abandon(flash, addressing, result);
    return leaveMode(flash, addressing, {kWriteDisable, kLeaveFourByteMode}) ? 0 : fail(offset + length);
}

int ZEL_spiFlashErase(Flash &flash, const FlashAddressing &addressing, u32 offset, u32 length)
{
    const auto fail = [&, site = Site()](u32 now) {
        return ZEL_FAIL_AT(site, "erase failed offset: %#x , length: %#x  now: %#x", offset, length, now);
    };
    const auto erase = [&](const Piece &sector) {
        return eraseSector(flash, addressing, sector.offset) ? 0 : fail(sector.offset);
    };

    if (length == 0)
        return 0;
    if (!reaches(flash, addressing, offset, length))
        return fail(offset);

    // The length counts from the start of the first sector, so an unaligned range may leave its last unerased.
    const u32 sectorSize = flash.chip->sectorSize;
    const u32 start = offset - offset % sectorSize;
    const int result = enterMode(flash, addressing) ? forEachPiece(start, length, sectorSize, erase) : fail(start);
    const bool left = leaveMode(flash, addressing, {kWriteDisable, kLeaveFourByteMode});
    return left || result != 0 ? result : fail(start + length);
}

int ZEL_spiFlashWriteProtect(Flash &flash, u32 mode)
{
    if (!flash.chip->hasWriteProtect)
        return -1;
    if (mode != ZEL_FLASH_PROTECT_MODE_PLAIN && mode != ZEL_FLASH_PROTECT_MODE_COMPLEMENT)
        return ZEL_FAIL("wrong cmd[0x%x]!", mode);

    const u8 value = mode == ZEL_FLASH_PROTECT_MODE_PLAIN ? kStatus2Quad : kStatus2Quad | kStatus2Complement;
    bool sent = writeFlashRegister(flash, kWriteStatus2, value);
    sent &= send(flash, kWriteDisable);
    JOQ_msleep(kStatusWriteMs);

    std::array<u8, 3> answer{};
    sent = sent && send(flash, kWriteEnable) && spi_flash_cmd_write(flash, bytesOf(kReadStatus2), answer);
    sent &= send(flash, kWriteDisable);
    return sent && answer[0] == value ? 0 : ZEL_FAIL("write WSR failed[0x%x][0x%x]", value, answer[1]);
}

int ZEL_spiFlashGetid(const Flash &flash, MutableBytes id)
{
    if (!flash.chip || id.size() < flash.chip->idLength)
        return -1;
    std::copy_n(flash.chip->id.begin(), flash.chip->idLength, id.begin());
    return flash.chip->idLength;
}

int ZEL_SPIFlashOpen(Flash &flash)
{
    if (flash.spi)
        return 0;
    if (flash.cfg->ownsBus && !flash.bus.init(flash.cfg->bus))
        return ZEL_FAIL("spi%d bus init failed!", flash.cfg->bus.busId);
    return flash.spi.create(flash.cfg->device) ? 0 : ZEL_FAIL("spi dev init failed!");
}

void ZEL_spiFlashInit(Flash &flash, const ZEL_FlashCfg &cfg)
{
    flash.cfg = &cfg;
    flash.pins = findFlashPins(cfg);
    flash.fullDuplex =
        productLine() == ZEL_PRDT_LINE_OMU && ZEL_getHwidInfo(HwidInfo::ChipValue) == kFullDuplexChipValue;

    if (!flash.frame.allocate(kFrameSize) || !flash.window.allocate(kWindowSize) ||
        (!cfg.ownsBus && !flash.spi.create(withoutPinSettings(cfg.device)))) {
        ZEL_ERROR("spi device create error!");
        return;
    }
    ZEL_SPIFlashProbe(flash);
    addFlashProcFile(flash);
    JOQ_logWrite(JOQ_LOG_INFO, 3, "[zel] SPI flash init ok !\n");
}

void ZEL_spiFlashDinit() { removeFlashProcFile(); }

}  // namespace zel
