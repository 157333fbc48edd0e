// The CAT24C256 I2C EEPROM.
#include "board/eeprom/zel_eeprom.h"
#include "lib/byte_order.h"
#include "lib/pieces.h"

namespace zel {
namespace {

constexpr u32 kTimeoutMs = 1000;

// A frame is the address and then the piece's data.

int CAT24_readPage(const EepromChip &eeprom, const Piece &piece, MutableBytes frame, const IoctlArg &to)
{
    const MutableBytes data = frame.subspan(kEepromAddressBytes);
    const bool sent =
        eeprom.i2c.transfer(i2cWrite(frame.first(kEepromAddressBytes), kTimeoutMs), i2cRead(data, kTimeoutMs));
    JOQ_msleep(kEepromWriteCycleMs);
    if (!sent)
        return ZEL_FAIL("Fail to VEM_i2cTransfer");
    return (to + piece.done).writeBytes(data) ? 0 : -1;
}

int CAT24_writePage(const EepromChip &eeprom, const Piece &piece, MutableBytes frame, const IoctlArg &from)
{
    if (!(from + piece.done).readBytes(frame.subspan(kEepromAddressBytes)))
        return -1;
    const bool sent = eeprom.i2c.transfer(i2cWrite(frame, kTimeoutMs));
    JOQ_msleep(kEepromWriteCycleMs);
    if (!sent)
        return ZEL_FAIL("Fail to VEM_i2cTransfer at page %d, len %d", piece.offset / eeprom.pageSize, piece.length);
    return 0;
}

int movePages(const EepromChip &eeprom, u32 offset, u32 length, const IoctlArg &user, decltype(CAT24_readPage) movePage)
{
    Buffer frame;
    if (!eeprom.allocateFrame(frame, kEepromAddressBytes))
        return -1;
    return forEachPiece(offset, length, eeprom.pageSize, [&](const Piece &piece) {
        storeBe(frame.first(kEepromAddressBytes), eeprom.addressOf(piece.offset));
        return movePage(eeprom, piece, frame.first(kEepromAddressBytes + piece.length), user);
    });
}

int CAT24_read(const EepromChip &eeprom, u32 offset, u32 length, const IoctlArg &to)
{
    return movePages(eeprom, offset, length, to, CAT24_readPage);
}

int CAT24_write(const EepromChip &eeprom, u32 offset, u32 length, const IoctlArg &from)
{
    return movePages(eeprom, offset, length, from, CAT24_writePage);
}

int ZEL_cat24c25Init(const ZEL_EepromCfg &cfg, EepromChip &eeprom)
{
    if (!eeprom.setGeometry(cfg))
        return ZEL_FAIL("Fail to config CAT24 Device, pageSize=%d, pageNR=%d", cfg.pageSize, cfg.pageCount);
    I2cDevice i2c;
    if (!i2c.create(cfg.i2c)) {
        return ZEL_FAIL("Fail to init i2cDevice: busId=%d, address=%d, opMode=%d", cfg.i2c.busId, cfg.i2c.address,
                        cfg.i2c.mode);
    }
    if (!eeprom.mutex.create())
        return ZEL_FAIL("Fail to create mutex!");
    eeprom.i2c = std::move(i2c);
    ZEL_INFO("Register CAT24 success: eepromID=%d, capacity=%d", eeprom.eepromId, eeprom.capacity);
    return 0;
}

int ZEL_cat24c25Exit(EepromChip &eeprom) { return eeprom.release(); }

}  // namespace

constexpr EepromOps kCat24c256Ops{
    .name = "CAT24C256",
    .addressesPerPage = 64,
    .bytesPerReportedUnit = 1,
    .init = ZEL_cat24c25Init,
    .exit = ZEL_cat24c25Exit,
    .read = CAT24_read,
    .write = CAT24_write,
};

}  // namespace zel
