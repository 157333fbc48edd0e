// What the tests of the clock class and of its chips share.
#pragma once

#include <gmock/gmock.h>
#include <zel/rtc.h>

#include "tests/chips/rx_clock.h"
#include "tests/rig/rig.h"

namespace rig {

class RtcTest : public BoardTest {
protected:
    static constexpr u32 kBus = 1;
    static constexpr u32 kReadSram = 0xC0045200;
    static constexpr u32 kWriteSram = 0xC0045201;
    static constexpr u32 kReadTime = 0xC0045202;
    static constexpr u32 kWriteTime = 0xC0045203;

    // Second, minute, hour, day, month, year, weekday.
    using Time = std::array<u32, 7>;

    template <typename Chip>
    Chip &fit(u32 type)
    {
        board.configure(zel::ModuleId::Rtc, ZEL_RtcCfg{.type = type, .first = {kBus}, .secondType = ZEL_RTC_NONE});
        return board.attach<Chip>(kBus, RxClock::kAddress);
    }

    static int sram(const Device &rtc, u32 command, u32 offset, u32 length, const void *buffer)
    {
        return rtc.send(command, std::array<u32, 3>{offset, length, reinterpret_cast<uintptr_t>(buffer)});
    }
};

}  // namespace rig
