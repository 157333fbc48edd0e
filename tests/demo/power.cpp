// What the default board powers through pins of its own, and its supply voltage.
#include <zel/amplifier.h>
#include <zel/crypt.h>
#include <zel/modem.h>
#include <zel/power.h>
#include <zel/sd_card.h>
#include <zel/usb_power.h>
#include <zel/voltage.h>
#include <zel/wifi.h>

#include "tests/demo/demo.h"

namespace {

const demo::Fitting kPower([](rig::Board &board) {
    using enum zel::ModuleId;
    constexpr rig::u16 kNone = 0xffff;
    constexpr rig::u32 kAdc = 11;

    board.configure(PowerOn,
                    ZEL_SpecialPowerOnCfg{.moduleType = 1, .activeLevel = 1, .onAtStart = 1, .by = {.pin = {130}}});
    board.configure(PowerBack, ZEL_PowerBackCfg{.gpio = 131, .level = 1});
    board.configure(ShutDown, ZEL_ShutDownCfg{.type = ZEL_SHUTDOWN_BY_GPIO, .backend = {.pin = {132, 1}}});
    board.configure(Modem, ZEL_3gCfg{.modems = {{133, 1, 134, 1}, {kNone, 0, kNone}}});
    board.configure(Wifi, ZEL_WifiCfg{.on = {.pins = {135}}, .hasWps = 1, .wpsGpio = 136, .powerOnLevel = 1});
    board.configure(UsbDev, ZEL_UsbDevCfg{.gpio = 137, .level = 1, .mode = ZEL_USB_POWER_PIN});
    board.configure(Pa, ZEL_PaCfg{.gpio = 138, .pulseCount = 2, .delay = 5, .onLevel = 1});
    board.configure(SdCard, ZEL_SdCardCfg{.powerGpioCfg = 139, .irqGpioCfg = 140});
    board.configure(Crypt, ZEL_CryptCfg{.mode = ZEL_CRYPT_NONE, .language = ZEL_LANGUAGE_ENGLISH});

    board.soc.setAdc(kAdc, 0x8000'0000);
    board.configure(Vol, ZEL_VolCfg{.adcId = kAdc, .lowThreshold = 0x6000'0000, .highThreshold = 0xa000'0000});
});

}  // namespace
