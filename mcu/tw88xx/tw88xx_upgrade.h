// The frames in which an application hands over new firmware for a TW8836, and their answers.
#pragma once

#include "mcu/tw88xx/tw88xx_flash.h"

namespace zel {

// For one caller at a time.
class Tw88xxUpgrade {
public:
    explicit Tw88xxUpgrade(const Tw88xxFlash &flash) : flash_(flash) {}

    void begin() { receiving_ = false; }
    [[nodiscard]] int takeFrame(Bytes frame);  // its length, or -1
    // A count, or -1 when the last frame has no answer or all of it has been read.
    [[nodiscard]] int readAnswer(MutableBytes bytes);

private:
    int takeErase(Bytes frame);
    int takeData(Bytes frame);
    int takeEnd(Bytes frame);
    void answer(Bytes frame);

    [[nodiscard]] int MCUI2C_TW8836FlashErase(u32 size) const;
    int MCUI2C_TW8836UpgradeRelay(Bytes data, u32 index, u32 imageSize);
    [[nodiscard]] int writePage(u32 address, Bytes data, u32 imageSize) const;

    const Tw88xxFlash &flash_;
    std::optional<u32> imageSize_;  // from a successful erase to the end frame
    u32 written_ = 0;
    u32 expectedIndex_ = 0;
    bool receiving_ = false;  // the packet before was written
    // Index 0 restarts the count but not the address, so the packets after a restart may land past their place.
    bool restarted_ = false;  // a packet 0 was written after other bytes
    bool pushedOn_ = false;   // and then a packet no longer fitted: the image is misplaced
    std::array<u8, 4> answer_{};
    u32 answerLeft_ = 0;  // bytes at its end that are still to be read
};

}  // namespace zel
