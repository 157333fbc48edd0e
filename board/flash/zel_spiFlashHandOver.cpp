// The flash's lines, which the SoC and the FPGA take turns to drive.
#include "board/flash/zel_spiFlashHandOver.h"

#include <zel/platform.h>

#include "core/cfg/zel_cfg.h"
#include "core/hwid/zel_hwid.h"
#include "lib/list.h"
#include "lib/log.h"

namespace zel {
namespace {

constexpr std::string_view kClockInterruptProducts[] = {
#include "board/flash/data/clock_interrupt_products.inc"
};
constexpr std::string_view kReleasePinProducts[] = {
#include "board/flash/data/release_pin_products.inc"
};

constexpr Gpio kReleasePin{11};
constexpr u32 kReprogramPulseMs = 200;

const VEM_SpiBusParams *findPlatformBus(u32 busId)
{
    const auto *platform = cfgRecord<ZEL_PlatformCfg>(ModuleId::Platform);
    if (!platform) {
        ZEL_WARN("Fail to get  platform  init cfg params");
        return nullptr;
    }
    const auto buses =
        untilEndMark(platform->spi, [](const auto &bus) { return bus.params.busId >= ZEL_PLATFORM_LIST_END; });
    const ZEL_SpiBusCfg *found = findEntry(buses, [busId](const auto &bus) { return bus.params.busId == busId; });
    return found ? &found->params : nullptr;
}

void setDirection(std::initializer_list<Gpio> pins, u32 direction)
{
    for (const Gpio pin : pins) {
        if (pin.present())
            pin.setDirection(direction);
    }
}

void drive(std::initializer_list<Gpio> pins, u32 level)
{
    for (const Gpio pin : pins) {
        if (pin.present()) {
            pin.setDirection(VEM_GPIO_OUTPUT);
            pin.set(level);
        }
    }
}

// The FPGA lets go of the lines before the SoC drives any.
void ZEL_kolVast_FPGAUpdateBegin(const FlashPins &pins)
{
    if (pins.clock.present() && isAnyProduct(kClockInterruptProducts)) {
        VEM_gpioDisableInt(pins.clock.pin());
        VEM_gpioUnregInt(pins.clock.pin());
    }
    drive({pins.fpgaProgram, pins.fpgaControl}, 0);
    setDirection({pins.dataOut, pins.clock}, VEM_GPIO_OUTPUT);
    setDirection({pins.dataIn}, VEM_GPIO_INPUT);
    setDirection({pins.chipSelect}, VEM_GPIO_OUTPUT);
}

}  // namespace

FlashPins findFlashPins(const ZEL_FlashCfg &cfg)
{
    const VEM_SpiBusParams *bus = cfg.ownsBus ? &cfg.bus : findPlatformBus(cfg.device.busId);
    if (!bus) {
        ZEL_WARN("spi pincfg get fail");
        return {};
    }
    return {
        .clock = Gpio(bus->pins[0].pinId),
        .dataIn = Gpio(bus->pins[1].pinId),
        .dataOut = Gpio(bus->pins[2].pinId),
        .chipSelect = Gpio(cfg.device.csPinCfg.pinId),
        .fpgaControl = Gpio(cfg.fpgaControlGpio),
        .fpgaProgram = Gpio(cfg.fpgaProgramGpio),
    };
}

void ZEL_spiFlashSpecialProcessUnnormal(const FlashPins &pins) { ZEL_kolVast_FPGAUpdateBegin(pins); }

void ZEL_spiFlashSpecialProcessNormal(const FlashPins &pins)
{
    if (isAnyProduct(kReleasePinProducts))
        kReleasePin.set(0);
    setDirection({pins.chipSelect, pins.dataOut, pins.clock, pins.dataIn}, VEM_GPIO_INPUT);
    drive({pins.fpgaControl, pins.fpgaProgram}, 1);
}

void reprogramFpga(const FlashPins &pins)
{
    if (!pins.fpgaProgram.present())
        return;
    pins.fpgaProgram.setDirection(VEM_GPIO_OUTPUT);
    pins.fpgaProgram.pulse(0, kReprogramPulseMs);
}

}  // namespace zel
