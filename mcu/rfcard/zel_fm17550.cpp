// The FM17550 card reader on a serial line.
#include <functional>
#include <numeric>

#include "lib/byte_order.h"
#include "lib/hex_text.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "mcu/rfcard/serial_reader.h"

namespace zel {
namespace {

// A frame is the start byte, a big-endian length that counts itself, the rest of those bytes, and the XOR of them all.
constexpr u8 kStart = 0xA6;
constexpr u32 kUncounted = 2;
constexpr u32 kHeadSize = 6;
constexpr u32 kCountOffset = 6;
constexpr u32 kNumberOffset = 7;
constexpr u32 kTailSize = 3;  // the kind, one more byte, the XOR
constexpr u32 kMinLength = kNumberOffset + kTailSize - kUncounted;
constexpr u32 kMaxLength = 30;
constexpr u8 kMarkOfKind1 = 2;

using NumberText = HexText<kMaxLength - kMinLength, sizeof("0x00")>;

constinit ModuleState<SerialReader> gFM17550Obj;

bool FM17550_Read(SerialReader &reader, MutableBytes bytes) { return reader.read(bytes, {}); }

bool FM17550_dataCheck(Bytes frame)
{
    const u8 check = std::accumulate(frame.begin(), frame.end() - 1, 0, std::bit_xor());
    if (check != frame.back())
        ZEL_ERROR("check err:0x%x, %d, 0x%x", check, frame.size() - 1, frame.back());
    return check == frame.back();
}

void takeCard(SerialReader &reader, Bytes frame)
{
    ZEL_VERBOSE("recvThr data:");
    for (u32 i = 0; i < frame.size(); ++i)
        ZEL_VERBOSE("[%d]:0x%x ", i, frame[i]);
    if (!FM17550_dataCheck(frame))
        return ZEL_ERROR("check error");

    const u32 length = frame[kCountOffset];
    if (kNumberOffset + length + kTailSize > frame.size())
        return ZEL_ERROR("card number len = %d error", length);
    reader.deliver(frame.last(kTailSize).front() == kMarkOfKind1 ? 1 : 0, frame.subspan(kNumberOffset, length));
}

void FM17550_recvThr(SerialReader &reader)
{
    std::array<u8, kMaxLength + kUncounted> storage{};
    const MutableBytes buffer(storage);

    if (!FM17550_Read(reader, buffer.first(1)) || buffer.front() != kStart)
        return;
    const MutableBytes head = buffer.first(kHeadSize).subspan(1);
    if (!FM17550_Read(reader, head))
        return ZEL_ERROR("read data len error");
    const u32 length = loadBe16(head);
    if (length < kMinLength || length > kMaxLength)
        return ZEL_ERROR("read data len = %d error", length);

    const MutableBytes frame = buffer.first(length + kUncounted);
    if (!FM17550_Read(reader, frame.subspan(kHeadSize)))
        return ZEL_ERROR("read data and tail error");
    takeCard(reader, frame);
}

int FM17550_uartCfg(Tty &tty, const ZelSerialLine &line)
{
    if (!tty.open({"ttyS", "ttyAMA"}, line.number))
        return ZEL_FAIL("open ttyS(AMA)%d error", line.number);
    ZEL_INFO("open %s ok", tty.path());
    ZEL_INFO("####file->f_op->unlocked_ioctl####");
    return tty.configure(line) ? 0 : -1;
}

int openTty(Tty &tty, const ZEL_RfcardCfg &cfg)
{
    return FM17550_uartCfg(tty, cfg.line) == 0 ? 0 : ZEL_FAIL("rfcardUART_uartCfg failed !");
}

bool resetsUnclaimed()
{
    ZEL_ERROR("VEM_gpioGetPin failed");
    return true;
}

constexpr SerialReader::Model kModel{"zelRfcardFm", resetsUnclaimed, openTty, FM17550_recvThr};

int FM17550_init(const ZEL_RfcardCfg &cfg)
{
    auto reader = gFM17550Obj.start(kModel);
    return reader->init(cfg) == 0 ? reader.commit() : -1;
}

void FM17550_deinit() { gFM17550Obj.reset(); }

int FM17550_check(RfcardCardInfo &card)
{
    const auto reader = gFM17550Obj.use();
    if (!reader || reader->check(card) != 0)
        return -1;
    ZEL_INFO("card num:%s", NumberText(atMost(card.number, card.length), "0x%02x ").text());
    return 0;
}

int FM17550_procRead(ProcOutput)
{
    ZEL_WARN("procRead is not support");
    return 0;
}

constexpr RfcardReaderOps kOps{
    .check = FM17550_check,
    .init = FM17550_init,
    .deinit = FM17550_deinit,
    .procRead = FM17550_procRead,
};

}  // namespace

int ZEL_FM17550Init()
{
    if (ZEL_rfcardRegister(ZEL_RFCARD_FM17550, kOps) != 0)
        return ZEL_FAIL("Fail to register FM17550");
    ZEL_INFO("rfcard Init");
    return 0;
}

int ZEL_FM17550Exit()
{
    FM17550_deinit();
    return 0;
}

}  // namespace zel
