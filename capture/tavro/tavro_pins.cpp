// The video link's pins: their claims, their levels at start, and the chip's reset.
#include "capture/tavro/tavro.h"

namespace zel::tavro {
namespace {

constexpr u32 kResetMs = 100;

int claim(Pin &pin, u32 word, u32 direction, Site site = {})
{
    return pin.claim(Gpio(word), direction) ? 0 : ZEL_FAIL_AT(site, "Fail to VEM_gpioGetPin %d !", pin.pin());
}

// Each of the steps below does nothing for an absent pin.

int startInput(Pin &pin, u32 word, Site site = {})
{
    return Gpio(word).present() ? claim(pin, word, VEM_GPIO_INPUT, site) : 0;
}

// Another module may hold the pin; it is driven all the same.
int startOutputSelect(Pin &pin, u32 word, u32 level)
{
    if (!Gpio(word).present())
        return 0;
    if (!pin.claimOutput(Gpio(word)))
        ZEL_WARN("VEM_gpioGetPin %d faile!", pin.pin());
    return pin.set(level) ? 0 : ZEL_FAIL("Fail to voutSw FitchGpio %d !", pin.pin());
}

int resetVideoPath(Pin &pin, u32 word)
{
    if (!Gpio(word).present())
        return 0;
    if (claim(pin, word, VEM_GPIO_OUTPUT) != 0)
        return -1;
    return pin.pulse(0, kResetMs) ? 0 : ZEL_FAIL("Fail to VEM_gpioSetLevel %d !", pin.pin());
}

int startInterrupt(State &link)
{
    Pin &pin = link.pins.interrupt;
    if (startInput(pin, link.cfg.intPin) != 0)
        return -1;
    if (pin.present() &&
        !link.interrupt.attach(Gpio(link.cfg.intPin), VEM_TRIGGER_FALLING, callback<Tavro_gpioIntIsr>()))
        return ZEL_FAIL("Fail to VEM_gpioRegInt %d !", pin.pin());
    return 0;
}

int resetChip(Pin &pin, const ZEL_TavroCfg &cfg)
{
    if (cfg.chipType < ZEL_TAVRO_CHIP_TRANSMITTER || cfg.chipType > ZEL_TAVRO_CHIP_NONE ||
        !Gpio(cfg.chipResetPin).present())
        return 0;
    if (claim(pin, cfg.chipResetPin, VEM_GPIO_OUTPUT) != 0)
        return -1;
    if (!pin.set(cfg.chipResetLevel))
        ZEL_ERROR("Fail to set Gpio %d !", pin.pin());
    JOQ_msleep(kResetMs);
    if (!pin.set(inverse(cfg.chipResetLevel)))
        ZEL_ERROR("Fail to reset Gpio %d !", pin.pin());
    return 0;
}

int startExtraPin(Pin &pin, const ZEL_TavroCfg &cfg)
{
    if (cfg.extraPinEnable == 0)
        return 0;
    if (claim(pin, cfg.extraPin, VEM_GPIO_OUTPUT) != 0)
        return -1;
    return pin.set(cfg.extraPinLevel) ? 0 : ZEL_FAIL("Fail to VEM_gpioSetLevel %d !", pin.pin());
}

int driveAsOutput(const Gpio &pin, u32 level, Site site = {})
{
    if (!pin.set(level))
        return ZEL_FAIL_AT(site, "Fail to set Gpio %d !", pin.pin());
    return pin.setDirection(VEM_GPIO_OUTPUT) ? 0 : ZEL_FAIL_AT(site, "Fail to set GpioDirection %d !", pin.pin());
}

}  // namespace

int startPins()
{
    State &link = *gTavroModule;
    const ZEL_TavroCfg &cfg = link.cfg;
    Pins &pins = link.pins;
    const bool started = startInput(pins.lightSensor, cfg.lightSenGpio) == 0 &&
                         startInput(pins.voutSwitch, cfg.voutSwitchGpio) == 0 &&
                         startOutputSelect(pins.outSelA, cfg.outSelPinA, cfg.levelA) == 0 &&
                         startOutputSelect(pins.outSelB, cfg.outSelPinB, inverse(cfg.levelB)) == 0 &&
                         resetVideoPath(pins.reset, cfg.resetPin) == 0 && startInterrupt(link) == 0 &&
                         startInput(pins.adapt, cfg.adaptGpio) == 0 && resetChip(pins.chipReset, cfg) == 0 &&
                         startExtraPin(pins.extra, cfg) == 0;
    return started ? 0 : -1;
}

// The pins that are not named here go with the state.
void releasePins()
{
    static constexpr std::pair<Pin Pins::*, const char *> kPins[] = {
        {&Pins::chipReset, " Tavro Kelo Put resetPin failed!"},
        {&Pins::reset, " Tavro Put resetPin failed!"},
        {&Pins::voutSwitch, " Tavro Put voutSwitchGpio failed!"},
        {&Pins::lightSensor, " Tavro Put lightSenGpio failed!"},
        {&Pins::interrupt, " Tavro PutPin failed!"},
        {&Pins::adapt, " Tavro Put adaptGpio failed!"},
    };
    for (const auto &[pin, error] : kPins) {
        if (!(gTavroModule->pins.*pin).release())
            ZEL_ERROR("%s", error);
    }
}

int Tavro_reset()
{
    const ZEL_TavroCfg &cfg = gTavroModule->cfg;
    const Gpio &pin = gTavroModule->pins.chipReset;
    if (!pin.present() || cfg.chipType == ZEL_TAVRO_CHIP_NONE)
        return 0;
    if (driveAsOutput(pin, cfg.chipResetLevel) != 0)
        return -1;
    JOQ_msleep(kResetMs);
    return driveAsOutput(pin, inverse(cfg.chipResetLevel));
}

}  // namespace zel::tavro
