// The default board's clock: an RX8010 on I2C bus 1.
#include <zel/rtc.h>

#include "tests/chips/rx_clock.h"
#include "tests/demo/demo.h"

namespace {

const demo::Fitting kClock([](rig::Board &board) {
    constexpr rig::u32 kBus = 1;
    board.attach<rig::Rx8010>(kBus, rig::RxClock::kAddress);
    board.configure(zel::ModuleId::Rtc,
                    ZEL_RtcCfg{.type = ZEL_RTC_RX8010, .first = {kBus}, .secondType = ZEL_RTC_NONE});
});

}  // namespace
