// The default board's touch panel: an FT5x0x on I2C bus 2, which a finger taps every five seconds.
#include "tests/chips/ft5x0x.h"
#include "tests/demo/demo.h"

namespace {

const demo::Fitting kTouchPanel([](rig::Board &board) {
    using namespace std::chrono_literals;
    constexpr rig::u32 kBus = 2, kInterruptPin = 120, kResetPin = 121;

    board.provide("input-core");
    board.provide("evdev");
    auto &chip = board.attach<rig::Ft5x0x>(kBus, rig::Ft5x0x::kAddress, kInterruptPin, kResetPin);
    rig::configureTouchPanels(
        board, {rig::touchPanel(ZEL_TOUCH_FT5X0X, kBus, kInterruptPin, kResetPin), {.chipId = ZEL_TOUCH_CHIP_END}});
    rig::every(5s, [&chip] {
        chip.press(400, 240);
        rig::after(100ms, [&chip] { chip.lift(); });
    });
});

}  // namespace
