// Powers the USB ports up at the load.
#include "board/usb/zel_usbDev.h"

#include "core/cfg/zel_cfg.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "optics/dac/zel_dac.h"

namespace zel {
namespace {

constexpr u32 kDacOffMs = 1000;
constexpr u32 kPinsOffMs = 200;
constexpr u32 kDelayUnitMs = 10;
constexpr int kLastPin = ZEL_USB_POWER_MAX_PINS - 1;

struct UsbPower {
    ZEL_UsbDevCfg cfg;
    std::array<Pin, 1 + ZEL_USB_POWER_MAX_PINS> pins;
    u32 pinCount = 0;
};
constinit ModuleState<UsbPower> gUsbDevObj;

std::span<const u16> pinsOf(std::span<const u16> gpios)
{
    return untilEndMark(gpios, [](u16 word) { return !Gpio(word).present(); });
}

// Once for each pin. One that cannot be claimed is driven all the same.
Gpio claim(u16 word)
{
    UsbPower &usb = *gUsbDevObj;
    const Gpio gpio(word);
    const bool known =
        findEntry(atMost(usb.pins, usb.pinCount), [gpio](const Pin &pin) { return pin.pin() == gpio.pin(); });
    if (!known && !usb.pins[usb.pinCount++].claimOutput(gpio))
        ZEL_ERROR("VEM_gpioGetPin:%d failed!!", usb.cfg.mode == ZEL_USB_POWER_PIN_LIST ? gpio.word() : gpio.pin());
    return gpio;
}

// False for a level that is to be left alone.
bool drive(Gpio gpio, u32 level, bool on = true)
{
    if (level == ZEL_USB_POWER_KEEP_LEVEL)
        return false;
    gpio.setActive(on, level);
    return true;
}

void setDacChannels(const ZEL_UsbDevCfg &cfg, u32 value)
{
    const auto channels = untilEndMark(cfg.by.dac.channels, [](u8 each) { return each == ZEL_USB_POWER_CHANNEL_END; });
    for (u32 port = 0; port < channels.size(); ++port) {
        if (ZEL_dacOutput(cfg.by.dac.chip, {channels[port], value}) != 0)
            ZEL_ERROR("Fail to set USB%d Power!", port);
        else
            ZEL_INFO("Init USB%d Power in channel %d", port, channels[port]);
    }
}

void cyclePins(const ZEL_UsbDevCfg &cfg)
{
    const auto gpios = pinsOf(cfg.by.list.gpios);
    const bool full = gpios.size() == ZEL_USB_POWER_MAX_PINS;
    for (u32 i = 0; i < gpios.size(); ++i)
        drive(claim(gpios[i]), cfg.by.list.levels[i], false);
    if (full)
        ZEL_ERROR("USB GPIO Max is  %d", kLastPin);

    JOQ_msleep(kPinsOffMs);
    for (u32 i = 0; i < gpios.size(); ++i)
        drive(Gpio(gpios[i]), cfg.by.list.levels[i]);
    if (full)
        ZEL_ERROR("USB GPIO Max is\t%d", kLastPin);
    ZEL_INFO("Init USB Power sucessed.");
}

void runStep(u16 word, u8 control, u32 delayMs)
{
    const Gpio gpio = claim(word);
    if (const u32 capability = control >> 4; capability != 0 && !gpio.setDrive(capability))
        ZEL_ERROR("Fail to set gpio drive cap");
    if (drive(gpio, control & 0x0F) && delayMs != 0)
        JOQ_msleep(delayMs);
}

void logIfSequenceIsFull(const ZEL_UsbDevCfg &cfg)
{
    if (pinsOf(cfg.by.sequence.gpios).size() == ZEL_USB_POWER_MAX_PINS)
        ZEL_INFO("USB GPIO Max is %d", kLastPin);
}

void runSequence(const ZEL_UsbDevCfg &cfg)
{
    if (Gpio(cfg.gpio).present())
        runStep(cfg.gpio, cfg.level, 0);
    const auto &steps = cfg.by.sequence;
    for (u32 i = 0; i < pinsOf(steps.gpios).size(); ++i)
        runStep(steps.gpios[i], steps.controls[i], steps.delays[i] * kDelayUnitMs);
    logIfSequenceIsFull(cfg);
    ZEL_INFO("Init USB Sque Power sucessed.");
}

}  // namespace

int ZEL_UsbDevInit()
{
    const auto *cfg = cfgRecord<ZEL_UsbDevCfg>(ModuleId::UsbDev);
    if (!cfg) {
        ZEL_WARN("%s",
                 cfgPresent(ModuleId::UsbDev) ? "  this device does not  have wifi cfg !!" : "Get wifi cfg failed !");
        return 0;
    }

    auto usb = gUsbDevObj.start(*cfg);
    switch (cfg->mode) {
    case ZEL_USB_POWER_PIN:
        drive(claim(cfg->gpio), cfg->level);
        break;
    case ZEL_USB_POWER_DAC:
        setDacChannels(*cfg, 0);
        JOQ_msleep(kDacOffMs);
        setDacChannels(*cfg, kDacFullScale);
        break;
    case ZEL_USB_POWER_PIN_LIST:
        cyclePins(*cfg);
        break;
    case ZEL_USB_POWER_SEQUENCE:
        runSequence(*cfg);
        break;
    default:
        break;
    }
    return usb.commit();
}

// The ports stay powered.
int ZEL_UsbDevExit()
{
    if (!gUsbDevObj)
        return 0;
    int result = 0;
    for (Pin &pin : gUsbDevObj->pins) {
        if (!pin.release())
            result = ZEL_FAIL("VEM_gpioPutPin:%d failed!!", pin.pin());
    }
    if (gUsbDevObj->cfg.mode == ZEL_USB_POWER_SEQUENCE) {
        logIfSequenceIsFull(gUsbDevObj->cfg);
        ZEL_INFO("Exit USB Sque Power sucessed.");
    }
    gUsbDevObj.reset();
    return result;
}

}  // namespace zel
