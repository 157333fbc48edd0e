// The HID card reader on a serial line.
#include "lib/byte_order.h"
#include "lib/crc16.h"
#include "lib/module_state.h"
#include "mcu/rfcard/serial_reader.h"

namespace zel {
namespace {

// A frame is a big-endian length, that many bytes, and a little-endian CRC of both. Nothing marks its start.
constexpr u32 kLengthSize = 2;
constexpr u32 kCrcSize = 2;
constexpr u32 kHeadSize = 8;
constexpr u32 kKindOffset = 12;
constexpr u32 kCountOffset = 13;  // the number's length and one more
constexpr u32 kNumberOffset = 15;
constexpr u32 kMinLength = kNumberOffset - kLengthSize;
constexpr u32 kMaxLength = 252;
constexpr u8 kMarkOfKind1 = 0x81;

constinit ModuleState<SerialReader> gHidObj;

bool HID_read(SerialReader &reader, MutableBytes bytes) { return reader.read(bytes, {}); }

bool HID_dataCheck(Bytes frame)
{
    const Bytes received = frame.last(kCrcSize);
    const u16 crc = crc16Kermit(frame.first(frame.size() - kCrcSize));
    if (crc != loadLe16(received))
        ZEL_WARN("check err:0x%x, 0x%2x 0x%2x", __builtin_bswap16(crc), received[0], received[1]);
    return crc == loadLe16(received);
}

void takeCard(SerialReader &reader, Bytes frame)
{
    ZEL_VERBOSE("DEBUG3 recvThr data:");
    for (u32 i = 0; i < frame.size(); ++i)
        ZEL_VERBOSE("DEBUG3 [%d]:0x%x ", i, frame[i]);
    ZEL_VERBOSE("DEBUG3 ");
    if (!HID_dataCheck(frame))
        return ZEL_ERROR("check error");

    const Bytes room = frame.subspan(kNumberOffset, frame.size() - kNumberOffset - kCrcSize);
    const int length = frame[kCountOffset] - 1;
    if (length < 0 || std::cmp_greater(length, std::min(room.size(), sizeof(RfcardCardInfo::number))))
        return ZEL_ERROR("card number len = %d error", length);
    reader.deliver(frame[kKindOffset] == kMarkOfKind1 ? 1 : 0, room.first(length));
}

void HID_recvThr(SerialReader &reader)
{
    std::array<u8, kLengthSize + kMaxLength + kCrcSize> storage{};
    const MutableBytes buffer(storage);

    // Byte by byte, or the idle time before a frame would count against the wait for its second byte.
    if (!HID_read(reader, buffer.first(1)) || !HID_read(reader, buffer.subspan(1, 1)))
        return;
    if (!HID_read(reader, buffer.first(kHeadSize).subspan(kLengthSize)))
        return ZEL_ERROR("read data len error");
    const u32 length = loadBe16(buffer);
    if (length < kMinLength || length > kMaxLength)
        return ZEL_ERROR("read data len = %d error", length);

    const MutableBytes frame = buffer.first(kLengthSize + length + kCrcSize);
    if (!HID_read(reader, frame.subspan(kHeadSize)))
        return ZEL_ERROR("read data and tail error");
    takeCard(reader, frame);
}

int HID_cfgUart(Tty &tty, const ZEL_RfcardCfg &cfg)
{
    if (!(cfg.usb != 0 ? tty.open({"ttyUSB"}, cfg.line.number) : tty.open({"ttyS", "ttyAMA"}, cfg.line.number)))
        return ZEL_FAIL("open %s err", tty.path());
    ZEL_DETAIL("DEBUG1 open %s ok", tty.path());
    ZEL_DETAIL("DEBUG1 ####file->f_op->unlocked_ioctl####");
    return tty.configure(cfg.line) ? 0 : -1;
}

int openTty(Tty &tty, const ZEL_RfcardCfg &cfg)
{
    return HID_cfgUart(tty, cfg) == 0 ? 0 : ZEL_FAIL("HID_cfgUart failed !");
}

bool resetsUnclaimed()
{
    ZEL_WARN("HID get gpio error");
    return false;
}

constexpr SerialReader::Model kModel{"zelRfcardHid", resetsUnclaimed, openTty, HID_recvThr};

int HID_initDev(const ZEL_RfcardCfg &cfg)
{
    auto reader = gHidObj.start(kModel);
    return reader->init(cfg) == 0 ? reader.commit() : -1;
}

void HID_exitDev() { gHidObj.reset(); }

int HID_scanCard(RfcardCardInfo &card)
{
    const auto reader = gHidObj.use();
    return reader ? reader->check(card) : -1;
}

int HID_procRead(ProcOutput out)
{
    out.print("this module is HID!\n");
    return 0;
}

constexpr RfcardReaderOps kOps{
    .check = HID_scanCard,
    .init = HID_initDev,
    .deinit = HID_exitDev,
    .procRead = HID_procRead,
};

}  // namespace

int ZEL_initHID()
{
    if (ZEL_rfcardRegister(ZEL_RFCARD_HID, kOps) != 0)
        return ZEL_FAIL("Fail to register HID");
    ZEL_DETAIL("DEBUG1 ZEL_initHID");
    return 0;
}

int ZEL_exitHID()
{
    HID_exitDev();
    return 0;
}

}  // namespace zel
