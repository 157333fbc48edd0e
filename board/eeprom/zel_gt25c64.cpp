// The GT25C64 SPI EEPROM, of which a board has one, and its proc file.
#include "board/eeprom/zel_eeprom.h"
#include "core/proc_root.h"
#include "lib/byte_order.h"
#include "lib/module_state.h"
#include "lib/pieces.h"
#include "lib/proc_file.h"

namespace zel {
namespace {

constexpr u8 kWrite = 0x02;
constexpr u8 kRead = 0x03;
constexpr u8 kWriteDisable = 0x04;
constexpr u8 kWriteEnable = 0x06;

constexpr u32 kHeaderLength = 1 + kEepromAddressBytes;
constexpr u32 kTimeoutMs = 3000;
constexpr u32 kWriteAttempts = 10;
constexpr u32 kProcLength = 2048;

struct Gt25 {
    const EepromChip &eeprom;
    AnnouncedProcFile proc;
};
constinit ModuleState<Gt25> gGt25ModuleObj;

// ---- The chip, which is read and written in whole pages ----

// What comes back takes the place of what was sent.
int exchange(const EepromChip &eeprom, MutableBytes frame, Site site = {})
{
    const VEM_SpiMsg message{frame.data(), frame.data(), frame.size(), 0, kTimeoutMs};
    return eeprom.spi.transfer(message) ? 0 : ZEL_FAIL_AT(site, "Fail to VEM_spiTransfer");
}

// A failure is no reason to stop: a page that was not written shows when it is read back.
void GT25_protectCtl(const EepromChip &eeprom, u8 command) { exchange(eeprom, mutableBytesOf(command)); }

// The page of one piece of a request, and the frame that carries it.
struct Page {
    const EepromChip &eeprom;
    MutableBytes frame;
    Piece piece;

    [[nodiscard]] u32 skipped() const { return piece.offset % eeprom.pageSize; }
    [[nodiscard]] MutableBytes data() const { return frame.subspan(kHeaderLength); }
    [[nodiscard]] MutableBytes pieceOf(MutableBytes page) const { return page.subspan(skipped(), piece.length); }

    [[nodiscard]] int run(u8 command, Site site = {}) const
    {
        frame[0] = command;
        storeBe(frame.subspan(1, kEepromAddressBytes), eeprom.addressOf(piece.offset - skipped()));
        const int result = exchange(eeprom, frame, site);
        JOQ_msleep(kEepromWriteCycleMs);
        return result;
    }
};

// Leaves the contents in the frame.
int GT25_readPage(const Page &page)
{
    std::ranges::fill(page.data(), 0);
    return page.run(kRead);
}

int GT25_writePage(const Page &page, Bytes content)
{
    std::ranges::copy(content, page.data().begin());
    return page.run(kWrite);
}

int writeAndVerify(const Page &page, Bytes content)
{
    for (u32 attempt = 0; attempt < kWriteAttempts; ++attempt) {
        GT25_protectCtl(page.eeprom, kWriteEnable);
        const int result = GT25_writePage(page, content);
        GT25_protectCtl(page.eeprom, kWriteDisable);
        if (result != 0 || GT25_readPage(page) != 0)
            return ZEL_FAIL("GT25_writePage fail");
        if (std::ranges::equal(content, page.data()))
            return 0;
    }
    return ZEL_FAIL("EEPROM write error");
}

// take(done, bytes) gets each piece, and supply(done, bytes) fills each. Either ends the request by returning false.

int GT25_read(const EepromChip &eeprom, u32 offset, u32 length, auto take)
{
    Buffer frame;
    if (!eeprom.allocateFrame(frame, kHeaderLength))
        return -1;
    return forEachPiece(offset, length, eeprom.pageSize, [&, site = Site()](const Piece &piece) {
        const Page page{eeprom, frame.span(), piece};
        if (GT25_readPage(page) != 0)
            return ZEL_FAIL_AT(site, "GT25_readPage fail");
        return take(piece.done, page.pieceOf(page.data())) ? 0 : -1;
    });
}

int GT25_write(const EepromChip &eeprom, u32 offset, u32 length, auto supply)
{
    Buffer content;
    Buffer frame;
    if (!content.allocate(eeprom.pageSize))
        return ZEL_FAIL("JOQ_memAlloc Failed");
    if (!eeprom.allocateFrame(frame, kHeaderLength))
        return -1;
    return forEachPiece(offset, length, eeprom.pageSize, [&, site = Site()](const Piece &piece) {
        const Page page{eeprom, frame.span(), piece};
        if (piece.length < eeprom.pageSize) {
            if (GT25_readPage(page) != 0)
                return ZEL_FAIL_AT(site, "GT25_readPage fail");
            std::ranges::copy(page.data(), content.begin());
        }
        return supply(piece.done, page.pieceOf(content.span())) ? writeAndVerify(page, content.span()) : -1;
    });
}

int readToUser(const EepromChip &eeprom, u32 offset, u32 length, const IoctlArg &to)
{
    return GT25_read(eeprom, offset, length, [&](u32 done, Bytes piece) { return (to + done).writeBytes(piece); });
}

int writeFromUser(const EepromChip &eeprom, u32 offset, u32 length, const IoctlArg &from)
{
    return GT25_write(eeprom, offset, length,
                      [&](u32 done, MutableBytes piece) { return (from + done).readBytes(piece); });
}

// ---- The proc file, whose commands work on the first 2 KiB ----

// What cannot be read shows as zeros.
int logContents(const EepromChip &eeprom)
{
    Buffer contents;
    if (!contents.allocate(kProcLength))
        return ZEL_FAIL("JOQ_memAlloc failed !");
    const auto keep = [&](u32 done, Bytes piece) {
        std::ranges::copy(piece, contents.begin() + done);
        return true;
    };
    if (eeprom.holds(0, kProcLength))
        GT25_read(eeprom, 0, kProcLength, keep);
    for (const u8 byte : contents)
        ZEL_RAW("0x%x ", byte);
    ZEL_RAW("\n");
    return 0;
}

void fillContents(const EepromChip &eeprom, char letter)
{
    const auto fill = [letter](u32, MutableBytes piece) {
        std::ranges::fill(piece, letter);
        return true;
    };
    if (letter != '\0' && eeprom.holds(0, kProcLength))
        GT25_write(eeprom, 0, kProcLength, fill);
}

int EEPROM_procWrite(CommandLine line)
{
    const EepromChip &eeprom = gGt25ModuleObj->eeprom;
    const Lock lock(eeprom.mutex);
    switch (line.letter()) {
    case 'r':
        return logContents(eeprom);
    case 'w':
        fillContents(eeprom, line.letter());
        return 0;
    case 'p':
        GT25_protectCtl(eeprom, kWriteDisable);
        return 0;
    default:
        return 0;
    }
}

int EEPROM_procRead(ProcOutput) { return 0; }

constexpr ProcOps kProcOps{.read = EEPROM_procRead, .write = EEPROM_procWrite};

void EEPROM_procInit(const EepromChip &eeprom)
{
    auto chip = gGt25ModuleObj.start(eeprom);
    chip->proc.add(ZEL_drvGetProcHandle(), "zelEEPROM", kProcOps);
    chip.commit();
}

// ---- Start and stop ----

int ZEL_gt25c64Init(const ZEL_EepromCfg &cfg, EepromChip &eeprom)
{
    if (gGt25ModuleObj)
        return ZEL_FAIL("Only one GT25 device is supported!");
    if (!eeprom.setGeometry(cfg))
        return ZEL_FAIL("Fail to config GT25 Device, pageSize=%d, pageNR=%d", cfg.pageSize, cfg.pageCount);
    SpiDevice spi;
    if (!spi.create(cfg.spi))
        return ZEL_FAIL("Fail to init spiDevice: busId=%d, cs=%d, opMode=%d", cfg.spi.busId, cfg.spi.cs, cfg.spi.mode);
    if (!eeprom.mutex.create())
        return ZEL_FAIL("Fail to create mutex!");
    eeprom.spi = std::move(spi);

    GT25_protectCtl(eeprom, kWriteDisable);
    ZEL_INFO("Register GT25C success: eepromID=%d, capacity=%d", eeprom.eepromId, eeprom.capacity);
    EEPROM_procInit(eeprom);
    return 0;
}

int ZEL_gt25c64Exit(EepromChip &eeprom)
{
    gGt25ModuleObj.reset();
    return eeprom.release();
}

}  // namespace

constexpr EepromOps kGt25c64Ops{
    .name = "GT25C64",
    .addressesPerPage = 32,
    .bytesPerReportedUnit = 8,
    .init = ZEL_gt25c64Init,
    .exit = ZEL_gt25c64Exit,
    .read = readToUser,
    .write = writeFromUser,
};

}  // namespace zel
