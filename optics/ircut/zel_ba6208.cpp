// A latching filter behind a BA6208 H-bridge on pins A and B. Some boards add a defog filter on pins C and D, or a
// pin E that powers the bridge.
#include "core/hwid/zel_hwid.h"
#include "lib/gpio.h"
#include "optics/ircut/zel_ircut.h"

namespace zel {
namespace {

constexpr u32 kPowerUpMs = 10;
constexpr u8 kUntouched = 0xFF;

// The levels of a pair of pins, and how long they are held before the next step.
struct Step {
    u8 first;
    u8 second;
    u16 holdMs = 0;
};
using Steps = std::span<const Step>;
using PinPair = std::array<Pin, 2>;

constexpr Step kDayPulse[] = {{0, 1, 200}, {0, 0}};
constexpr Step kNightPulse[] = {{1, 0, 200}, {0, 0}};

constexpr Step kBothLow[] = {{0, 0}};
constexpr Step kBothHigh[] = {{1, 1}};
constexpr Step kOnlyCHigh[] = {{1, 0}};
constexpr Step kOnlyDHigh[] = {{0, 1}};
constexpr Step kRaiseD[] = {{kUntouched, 1}};
constexpr Step kLowerD[] = {{kUntouched, 0}};
constexpr Step kPulseC[] = {{1, 0, 750}, {0, 0}};
constexpr Step kPulseD[] = {{0, 1, 750}, {0, 0}};
constexpr Step kPulseDTwice[] = {{0, 1, 750}, {0, 0, 1500}, {0, 1, 750}, {0, 0}};
constexpr Step kLongPulseC[] = {{1, 0, 2000}, {0, 0}};
constexpr Step kLongPulseD[] = {{0, 1, 2000}, {0, 0}};

struct Defog {
    Steps enter;
    Steps leave;
};

std::optional<Defog> defogOf(u32 type)
{
    switch (type) {
    case ZEL_IRCUT_BA6208_FOG_D_LOW:
        return Defog{kLowerD, kRaiseD};
    case ZEL_IRCUT_BA6208_FOG_D_HIGH:
        return Defog{kOnlyDHigh, kBothLow};
    case ZEL_IRCUT_BA6208_FOG_BOTH_HIGH:
        return Defog{kBothHigh, kOnlyCHigh};
    case ZEL_IRCUT_BA6208_DCLEN3:
        if (isAnyProduct({"Mirtalo", "Sobrekin"}))
            return Defog{kBothHigh, kBothLow};
        return isProduct("Plenvoti") ? Defog{kLongPulseD, kLongPulseC} : Defog{kPulseDTwice, kPulseC};
    default:
        return std::nullopt;
    }
}

struct Ba6208 {
    u32 type;
    std::optional<Defog> defog;
    u32 state = ZEL_IRCUT_ZERO;  // the last command; where the filter stands is not known at open
    PinPair bridge;
    PinPair defogPins;
    Pin irCtl;
};

void play(const PinPair &pins, Steps steps)
{
    for (const Step &step : steps) {
        if (step.first != kUntouched)
            pins[0].set(step.first);
        pins[1].set(step.second);
        if (step.holdMs != 0)
            JOQ_msleep(step.holdMs);
    }
}

bool claim(Pin &pin, u16 word)
{
    const Gpio gpio(word);
    if (gpio.present() && pin.claimOutput(gpio))
        return true;
    ZEL_ERROR("Fail to get gpio%d!", gpio.pin());
    return false;
}

bool claimPins(Ba6208 &chip, const ZEL_IrcutCfg &cfg)
{
    const auto &[a, b, c, d] = cfg.bridgeGpios;
    if (!claim(chip.bridge[0], a) || !claim(chip.bridge[1], b))
        return false;
    if (chip.type == ZEL_IRCUT_BA6208_IR_CTL) {
        if (!claim(chip.irCtl, cfg.enableGpio))
            return false;
        chip.irCtl.set(0);
        JOQ_msleep(kPowerUpMs);
    }
    play(chip.bridge, kBothLow);
    return !chip.defog || (claim(chip.defogPins[0], c) && claim(chip.defogPins[1], d));
}

void ba6208_irCtl(const Ba6208 &chip, bool on)
{
    if (!chip.irCtl.present())
        return;
    ZEL_INFO("....ba6208_irCtl....");
    chip.irCtl.set(on);
    if (on)
        JOQ_msleep(kPowerUpMs);
}

int throwFilter(Ba6208 &chip, Steps pulse, u32 state)
{
    if (chip.defog && chip.state == ZEL_IRCUT_FOG)
        play(chip.defogPins, chip.defog->leave);
    ba6208_irCtl(chip, true);
    play(chip.bridge, pulse);
    ba6208_irCtl(chip, false);
    chip.state = state;
    return 0;
}

// Only this type's defog filter is on a motor.
int jog(const Ba6208 &chip, const char *announcement, Steps pulse)
{
    if (chip.type == ZEL_IRCUT_BA6208_DCLEN3) {
        ZEL_INFO("%s", announcement);
        play(chip.defogPins, pulse);
    }
    return 0;
}

// ---- The operations ----

int BA6208_open(const IrcutOps &, const ZEL_IrcutCfg &cfg, DriverState &handle)
{
    auto *chip = handle.create<Ba6208>(cfg.type, defogOf(cfg.type));
    if (!chip)
        return ZEL_FAIL("Fail to malloc memory!");
    if (!claimPins(*chip, cfg))
        return ZEL_FAIL("Fail to enable gpio!");

    if (cfg.type == ZEL_IRCUT_BA6208_DCLEN3)
        ZEL_INFO("ICR type: DCLEN3!");
    else if (chip->defog)
        play(chip->defogPins, chip->defog->leave);
    return 0;
}

// The pins go with the state.
int BA6208_close(Ba6208 &, u32) { return 0; }

int BA6208_runDay(Ba6208 &chip) { return throwFilter(chip, kDayPulse, ZEL_IRCUT_DAY); }
int BA6208_runNight(Ba6208 &chip) { return throwFilter(chip, kNightPulse, ZEL_IRCUT_NIGHT); }
int BA6208_runCw(Ba6208 &chip) { return jog(chip, "RunCw under", kPulseC); }
int BA6208_runCcw(Ba6208 &chip) { return jog(chip, "RunCcw over", kPulseD); }

int BA6208_runFog(Ba6208 &chip)
{
    if (!chip.defog) {
        ZEL_INFO("Defog Mode Not support!");
        return 0;
    }
    if (chip.state == ZEL_IRCUT_DAY)
        play(chip.bridge, kNightPulse);
    play(chip.defogPins, chip.defog->enter);
    chip.state = ZEL_IRCUT_FOG;
    return 0;
}

int BA6208_getStatus(Ba6208 &chip, u32 &state)
{
    state = chip.state;
    return 0;
}

constexpr IrcutPrivOps kOps{
    .open = BA6208_open,
    .close = onState<BA6208_close>,
    .runDay = onState<BA6208_runDay>,
    .runNight = onState<BA6208_runNight>,
    .runFog = onState<BA6208_runFog>,
    .runCw = onState<BA6208_runCw>,
    .runCcw = onState<BA6208_runCcw>,
    .getStatus = onState<BA6208_getStatus>,
};

}  // namespace

int ZEL_ba6208Init()
{
    return registerIrcutDriver({ZEL_IRCUT_BA6208, ZEL_IRCUT_BA6208_FOG_D_LOW, ZEL_IRCUT_BA6208_FOG_D_HIGH,
                                ZEL_IRCUT_BA6208_DCLEN3, ZEL_IRCUT_BA6208_FOG_BOTH_HIGH, ZEL_IRCUT_BA6208_IR_CTL},
                               kOps);
}

int ZEL_ba6208Exit() { return 0; }

}  // namespace zel
