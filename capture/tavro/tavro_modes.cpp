// The video link's modes: high definition, composite and off.
#include "capture/tavro/tavro_sequence.h"
#include "lib/list.h"

namespace zel::tavro {
namespace {

constexpr u8 kRegDac = 0x04;
constexpr u8 kRegInterruptMask = 0x08;
constexpr u8 kDacOn = 0x11;

constexpr u32 kWakeMs = 10;
constexpr u32 kOffMs = 50;
constexpr u32 kInterruptRestMs = 10;
constexpr u32 kInterruptSettleMs = 1;

constexpr u8 kCompositeModes[] = {ZEL_TAVRO_MODE_PAL, ZEL_TAVRO_MODE_NTSC, ZEL_TAVRO_MODE_COMPOSITE_A0,
                                  ZEL_TAVRO_MODE_COMPOSITE_A1};

constexpr Step kHdSetup[] = {
    {kRegDac, kDacOn}, {0xF4, 0x01}, {0xE8, 0x1A}, {0xE9, 0x00}, {0xEA, 0x0E}, {0xEB, 0x00}, {0x24, 0xE1},
    {0x28, 0xC0},      {0x29, 0x52}, {0x2A, 0x65}, {0x2B, 0x00}, {0x25, 0x01}, {0x2C, 0x12}, {0x2D, 0x1B},
};
constexpr Step kHdInterrupts[] = {{kRegInterruptMask, 0x83}, {0x45, 0x70, 10}};
constexpr Step kHdStart[] = {{0x40, 0x00, 1}, {0x40, 0x80}};

// What a mode adds before the interrupt is switched on, and after.
struct HdMode {
    Step before[5];
    Step after[7];
};

constexpr HdMode hdMode(u8 reg2E, u8 reg2F, u8 reg30, u8 reg31, u8 regEC, u8 reg44, u8 reg50)
{
    return {
        {{0x2E, reg2E}, {0x2F, reg2F}, {0x30, reg30}, {0x31, reg31}, {0xEC, regEC}},
        {{0x42, 0x02, 1},
         {0x43, 0x00, 1},
         {0x44, reg44},
         {0x50, reg50, 1},
         {0x51, 0x04, 1},
         {0x52, reg50, 1},
         {0x53, 0x04}},
    };
}

// By mode. Higher codes go to the chip without a row.
constexpr HdMode kHdModes[] = {
    hdMode(0x20, 0x04, 0x20, 0x0A, 0x28, 0x03, 0xB0), hdMode(0xB0, 0x03, 0xB0, 0x09, 0x30, 0x03, 0xB0),
    hdMode(0x40, 0x03, 0x40, 0x09, 0x50, 0x03, 0xB0), hdMode(0x20, 0x03, 0x20, 0x09, 0x60, 0x03, 0xB0),
    hdMode(0x50, 0x03, 0x50, 0x09, 0x5A, 0x00, 0xD0), hdMode(0x20, 0x03, 0x20, 0x09, 0x60, 0x00, 0xD0),
};

constexpr Step kLeaveHd[] = {{kRegDac, 0x00}, {0x40, 0x00}, {0x24, 0x00}};

// ---- Pins ----

enum class Output { None, Hd, Composite };

bool switchOutput(const Gpio &pin, bool active, u32 level, Site site)
{
    if (!pin.present() || pin.setActive(active, level))
        return true;
    ZEL_ERROR_AT(site, "Fail to voutSw FitchGpio %d !", pin.pin());
    return false;
}

bool selectOutput(const State &link, Output output, Site site = {})
{
    const bool hdSwitched = switchOutput(link.pins.outSelA, output == Output::Hd, link.cfg.levelA, site);
    return switchOutput(link.pins.outSelB, output == Output::Composite, link.cfg.levelB, site) && hdSwitched;
}

int driveResetLine(const Gpio &pin, u32 level, Site site = {})
{
    return !pin.present() || pin.set(level) ? 0 : ZEL_FAIL_AT(site, "Fail to set resetGpio %d !", pin.pin());
}

bool disableInterrupt(State &link, u32 pauseMs)
{
    if (!std::exchange(link.interruptEnabled, false))
        return true;
    const bool disabled = !link.interrupt || link.interrupt.disable();
    JOQ_msleep(pauseMs);
    return disabled;
}

bool enableInterrupt(State &link)
{
    const bool enabled = !link.interrupt || link.interrupt.enable();
    if (!enabled)
        ZEL_ERROR("Fail to VEM_gpioEnableInt %d !", link.pins.interrupt.pin());
    else if (link.interrupt)
        ZEL_INFO("\nTavro: VEM_gpioEnableInt ok !");
    link.interruptEnabled = true;
    JOQ_msleep(kInterruptSettleMs);
    return enabled;
}

// ---- The sequences ----

bool programHd(State &link, u8 mode)
{
    const HdMode *row = mode < std::size(kHdModes) ? &kHdModes[mode] : nullptr;
    selectOutput(link, Output::Hd);
    bool done = Tavro_write(kRegMode, mode);
    done &= run(kHdSetup);
    if (row)
        done &= run(row->before);

    done &= disableInterrupt(link, kInterruptRestMs);
    done &= enableInterrupt(link);
    done &= run(kHdInterrupts);

    if (row)
        done &= run(row->after);
    else
        ZEL_WARN("unkown mode %d", mode);
    return run(kHdStart) && done;
}

// Only the last two writes decide whether there is a picture.
bool programComposite(State &link, u8 mode)
{
    selectOutput(link, Output::Composite);
    run(kLeaveHd);
    disableInterrupt(link, kInterruptSettleMs);
    Tavro_write(kRegInterruptMask, 0x00);
    const Step start[] = {{kRegMode, mode}, {kRegDac, kDacOn}};
    return run(start);
}

// An HD mode goes to every chip, the composite encoders too.
bool program(State &link, u8 mode)
{
    if (!contains(kCompositeModes, mode))
        return programHd(link, mode);

    const u32 chip = link.cfg.chipType;
    if (chip != ZEL_TAVRO_CHIP_MS7024 && chip != ZEL_TAVRO_CHIP_GM7122)
        return programComposite(link, mode);
    if (mode != ZEL_TAVRO_MODE_PAL && mode != ZEL_TAVRO_MODE_NTSC)
        return true;
    const bool pal = mode == ZEL_TAVRO_MODE_PAL;
    return chip == ZEL_TAVRO_CHIP_MS7024 ? programMs7024(pal) : programGm7122(pal);
}

// Without the mutex, which a stalled writer may hold. The interrupt stays on: the next one ends the receive thread.
int switchOff(State &link)
{
    if (!selectOutput(link, Output::None))
        return -1;
    if (link.cfg.chipType == ZEL_TAVRO_CHIP_TRANSMITTER) {
        if (!Tavro_write(kRegMode, ZEL_TAVRO_MODE_OFF))
            ZEL_ERROR("Tavro_write %d !", ZEL_TAVRO_MODE_OFF);
        JOQ_msleep(kOffMs);
    }
    if (driveResetLine(link.pins.reset, 0) != 0)
        return -1;
    link.mode = ZEL_TAVRO_MODE_OFF;
    return 0;
}

}  // namespace

int Tavro_setVideoMode(u8 mode)
{
    State &link = *gTavroModule;
    ZEL_INFO("Tavro_setVideoMode mode = %x ", mode);
    if (mode >= ZEL_TAVRO_MODE_NONE)
        return ZEL_FAIL("para  videoMode invalide");
    if (mode == ZEL_TAVRO_MODE_OFF)
        return switchOff(link);

    if (driveResetLine(link.pins.reset, 1) != 0)
        return -1;
    if (link.pins.reset.present())
        JOQ_msleep(kWakeMs);

    const Lock lock(link.mutex);
    if (!program(link, mode))
        return ZEL_FAIL(" set DAC ENABLE failed");
    link.mode = mode;
    return 0;
}

}  // namespace zel::tavro
