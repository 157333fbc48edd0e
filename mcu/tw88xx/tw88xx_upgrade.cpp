// Upgrade frames of a TW8836: erase, data packets, end.
#include "mcu/tw88xx/tw88xx_upgrade.h"

#include "lib/byte_order.h"
#include "lib/log.h"
#include "lib/pieces.h"

namespace zel {
namespace {

constexpr u8 kFrameStart = 0x5A;
enum FrameCommand : u8 { EraseFrame = 0x08, DataFrame = 0x09, EndFrame = 0x0A };

constexpr u32 kCommandOffset = 1;
constexpr u32 kEchoedOffset = 3;
constexpr u32 kMinFrameSize = 4;

constexpr u32 kEraseLengthOffset = 2;
constexpr u32 kMinEraseLength = 5;
constexpr u32 kImageSizeOffset = 3;
constexpr u32 kEraseFrameSize = 7;

constexpr u32 kIndexOffset = 2;
constexpr u32 kDataLengthOffset = 6;
constexpr u32 kDataOffset = 10;

constexpr u32 kEraseAttempts = 4;
constexpr u32 kPageAttempts = 6;

bool succeedsWithin(u32 attempts, auto attempt)
{
    while (attempts-- > 0) {
        if (attempt() == 0)
            return true;
    }
    return false;
}

}  // namespace

int Tw88xxUpgrade::takeFrame(Bytes frame)
{
    answerLeft_ = 0;
    if (frame.size() < kMinFrameSize || frame[0] != kFrameStart)
        return -1;

    const int length = static_cast<int>(frame.size());
    switch (frame[kCommandOffset]) {
    case EraseFrame:
        return takeErase(frame) == 0 ? length : -1;
    case DataFrame:
        return takeData(frame) == 0 ? length : -1;
    case EndFrame:
        return takeEnd(frame) == 0 ? length : -1;
    default:
        return ZEL_FAIL("not support cmd = 0x%x!", frame[kCommandOffset]);
    }
}

void Tw88xxUpgrade::answer(Bytes frame)
{
    answer_ = {kFrameStart, frame[kCommandOffset], 0, frame[kEchoedOffset]};
    answerLeft_ = answer_.size();
}

int Tw88xxUpgrade::readAnswer(MutableBytes bytes)
{
    if (answerLeft_ == 0)
        return -1;
    const u32 count = std::min<u32>(bytes.size(), answerLeft_);
    std::copy_n(answer_.end() - answerLeft_, count, bytes.begin());
    answerLeft_ -= count;
    return static_cast<int>(count);
}

int Tw88xxUpgrade::takeErase(Bytes frame)
{
    if (frame.size() < kEraseFrameSize)
        return -1;
    imageSize_.reset();
    written_ = 0;
    restarted_ = false;
    pushedOn_ = false;
    const u32 size = loadLe32(frame.subspan(kImageSizeOffset));
    if (frame[kEraseLengthOffset] < kMinEraseLength || size > Tw88xxFlash::kCapacity)
        return -1;

    const int result = MCUI2C_TW8836FlashErase(size);
    ZEL_INFO("TW8836 Flash Erase Finish.");
    if (result == 0) {
        imageSize_ = size;
        answer(frame);
    }
    return result;
}

int Tw88xxUpgrade::takeData(Bytes frame)
{
    const u32 imageSize = imageSize_.value_or(0);
    if (frame.size() < kDataOffset || imageSize == 0)
        return -1;
    const u32 length = loadLe32(frame.subspan(kDataLengthOffset));
    if (!liesWithin(kDataOffset, length, frame.size()))
        return -1;
    return MCUI2C_TW8836UpgradeRelay(frame.subspan(kDataOffset, length), loadLe32(frame.subspan(kIndexOffset)),
                                     imageSize);
}

// The application learns of an incomplete or misplaced image only by the missing answer.
int Tw88xxUpgrade::takeEnd(Bytes frame)
{
    if (imageSize_ == written_ && !pushedOn_)
        answer(frame);
    imageSize_.reset();
    receiving_ = false;
    return 0;
}

int Tw88xxUpgrade::MCUI2C_TW8836FlashErase(u32 size) const
{
    for (u32 address = 0; address < size; address += Tw88xxFlash::kSectorSize) {
        if (!succeedsWithin(kEraseAttempts, [&] { return flash_.MCUI2C_TW8836FlashSectorErase(address); }))
            return ZEL_FAIL("TW8836 Flash Erase error stop!");
    }
    return 0;
}

int Tw88xxUpgrade::MCUI2C_TW8836UpgradeRelay(Bytes data, u32 index, u32 imageSize)
{
    if (!liesWithin(written_, data.size(), imageSize)) {
        // After a restart, a packet that no longer fits shows that the restart pushed the image on.
        pushedOn_ = pushedOn_ || restarted_;
        return ZEL_FAIL("wrong parameter(total overlong)!");
    }
    if (data.size() % Tw88xxFlash::kPageSize != 0 && written_ + data.size() < imageSize)
        return ZEL_FAIL("wrong parameter(pkt len wrong)!");
    if (index != 0 && index != expectedIndex_)
        return ZEL_FAIL("wrong parameter(wrong index)!");
    expectedIndex_ = index;
    if (!receiving_ && (written_ != 0 || index != 0))
        ZEL_ERROR("wrong parameter(first pkt)!");

    const auto write = [&](Piece page) {
        return writePage(page.offset, data.subspan(page.done, page.length), imageSize);
    };
    receiving_ = !data.empty() && forEachPiece(written_, data.size(), Tw88xxFlash::kPageSize, write) == 0;
    if (!receiving_)
        return -1;
    restarted_ = restarted_ || (index == 0 && written_ != 0);
    ++expectedIndex_;
    written_ += data.size();
    return 0;
}

int Tw88xxUpgrade::writePage(u32 address, Bytes data, u32 imageSize) const
{
    Tw88xxFlash::PageData page{};
    std::ranges::copy(data, page.begin());
    if (!succeedsWithin(kPageAttempts, [&] { return flash_.MCUI2C_TW8836ProcUpgrade(address, page); }))
        return -1;
    ZEL_INFO("8836 upgrade pack len = %u, write offset = %u, all = %u.", Tw88xxFlash::kPageSize, address, imageSize);
    return 0;
}

}  // namespace zel
