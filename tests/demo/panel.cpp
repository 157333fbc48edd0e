// What a person at the default board sees and presses: two LEDs, two keys, a door lock and a buzzer.
#include <zel/beep.h>
#include <zel/door.h>
#include <zel/key.h>
#include <zel/led.h>

#include "tests/demo/demo.h"

namespace {

using zel::ModuleId;

const demo::Fitting kPanel([](rig::Board &board) {
    board.configure(ModuleId::Led, ZEL_LedCfg{.gpio = 69, .gpio2 = VEM_GPIO_NONE, .type = 1, .claim = 1});
    board.configure(
        ModuleId::LedEx,
        ZEL_LedCfgEx{
            .way = ZEL_LED_SET_GPIO,
            .gpio = {.pinCount = 3, .pins = {70, 71, 72}, .colours = {0xFF0000, 0xFF00, 0xFF}, .activeLevel = 1},
            .initial = {.state = ZEL_LED_EX_ON, .colour = 0xFF00}});
    board.configure<ZEL_KeyCfg>(ModuleId::Key, {{.type = ZEL_KEY_GPIO, .waitMs = 1000, .item = {1, 80, 1}},
                                                {.type = ZEL_KEY_GPIO, .item = {2, 81, 1}}});
    board.configure(ModuleId::Door, ZEL_DoorCfg{.type = ZEL_DOOR_GPIO, .gpio = 90, .openLevel = 1});
    board.configure(ModuleId::Beep, ZEL_BeepCfg{.kind = ZEL_BEEP_PWM, .pwmChannel = 5, .pwmActiveLevel = 1});
});

}  // namespace
