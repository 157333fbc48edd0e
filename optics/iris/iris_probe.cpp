// Turns the record entry of an iris whose kind the board does not know into that of the iris which is fitted.
#include "optics/iris/iris_probe.h"

#include <zel/video.h>

#include <algorithm>

#include "core/cfg/zel_binEntries.h"
#include "core/cfg/zel_cfg.h"
#include "lib/spi.h"

namespace zel {
namespace {

// Finds out which iris is fitted by raising pin A and reading pin C, then rewrites the record
// entry to match. The lens chips are reset before the probe, and a failed reset does not stop it.
// The result chooses the driver type and which of the probe's settings carry over, and for a P
// iris the video input is told as well. An iris already known to be Hall or DC takes the second
// entry point, which skips reset and probe.
constexpr u32 kStrongestDrive = 15;
constexpr u32 kEdgeMs = 1;
// How long A is held high before C is read.
constexpr u32 kSenseMs = 50;

constexpr std::array<u8, 2> kBu24036Reset{0x00, 0xEC};
constexpr u32 kResetTimeoutMs = 1000;

// ---- The lens chips, which are reset before the probe ----

int ZEL_irisBu24036Reset(const SpiDevice &spi)
{
    VEM_SpiMsg message = spiWrite(kBu24036Reset);
    message.timeoutMs = kResetTimeoutMs;
    return spi.transfer(message) ? 0 : -1;
}

// Fails only for a chip of another kind.
int resetChip(MotorChipType type, const VEM_SpiDevParams *params, Site site = {})
{
    if (type != MotorChipType::Bu24036)
        return ZEL_FAIL_AT(site, "Chip type [%d] not avaliable!", static_cast<u32>(type));
    if (!params)
        return 0;

    SpiDevice spi;
    if (!spi.create(*params))
        ZEL_ERROR_AT(site, "bu24036 spi init fail!");
    else if (ZEL_irisBu24036Reset(spi) != 0)
        ZEL_ERROR_AT(site, "bu24036 chip reset fail!");
    return 0;
}

int ZEL_irisChipReset()
{
    const auto *motor = cfgRecord<const ZEL_MotorCfg>(ModuleId::Motor);
    if (!motor) {
        ZEL_WARN("Failed to get zel cfg!");
        return -1;
    }
    // Without a chip list there is one chip, described in the common part of the record.
    if (!motor->chips)
        return resetChip(motor->common.chipType, &motor->common.spi);

    // The list ends at an End entry or after kMaxMotorChips, and the count is tested first so that
    // no entry past the limit is read. Results are dropped, so an unsupported chip does not keep
    // the next from its reset.
    for (u32 i = 0; i < kMaxMotorChips && motor->chips[i].type != MotorChipType::End; ++i)
        resetChip(motor->chips[i].type, static_cast<const VEM_SpiDevParams *>(motor->chips[i].block));
    return 0;
}

// ---- The probe ----

bool claim(Pin &pin, u32 gpio, u32 direction, Site site = {})
{
    if (pin.claim(Gpio(gpio), direction))
        return true;
    ZEL_ERROR_AT(site, "Fail to request gpio[%d]", pin.pin());
    return false;
}

// The iris type. A DC iris carries A's level over to C.
std::optional<u32> probe(const ZEL_IrisProbeCfg &cfg, IrisProbePins &pins)
{
    if (!claim(pins.a, cfg.gpioA, VEM_GPIO_OUTPUT))
        return std::nullopt;
    // A weaker drive is put up with: the failure is logged and the probe goes on.
    if (!pins.a.setDrive(kStrongestDrive))
        ZEL_ERROR("Fail to set gpio drive cap");
    pins.a.set(0);
    if (!claim(pins.b, cfg.gpioB, VEM_GPIO_OUTPUT))
        return std::nullopt;
    // A and B are both low before C is claimed, so the measurement starts from a known state.
    pins.b.set(0);
    if (!claim(pins.c, cfg.gpioC, VEM_GPIO_INPUT))
        return std::nullopt;

    // From here the sequence sleeps for at least 1 + 50 + 1 + 1 = 53 ms.
    JOQ_msleep(kEdgeMs);
    pins.a.set(1);
    JOQ_msleep(kSenseMs);
    // Read while A is still high, but judged only after A is low again, so a failed read does not
    // leave A raised.
    const std::optional<u32> isDc = pins.c.level();
    JOQ_msleep(kEdgeMs);
    pins.a.set(0);
    if (!isDc) {
        ZEL_ERROR("Fail to read gpio[%d]", pins.c.pin());
        return std::nullopt;
    }
    JOQ_msleep(kEdgeMs);
    // B stays at 1 for a DC iris and at 0 for a P iris. The pins belong to the caller, who keeps
    // them claimed after the probe.
    pins.b.set(*isDc);
    return *isDc ? ZEL_IRIS_TYPE_DC : ZEL_IRIS_TYPE_P;
}

// ---- The new entry ----

void tellVideoInput(bool pIris)
{
    // Changes the one flag and leaves the others alone. If the capabilities of input 0 cannot be
    // had, nothing is told and the iris is set up regardless.
    ZelVinCaps *caps = nullptr;
    if (ZEL_vinGetVinCapsCfg(&caps, 0) != 0)
        return;
    if (pIris) {
        caps->flags |= ZEL_VIN_CAP_P_IRIS;
        caps->byte31 = 0;
    } else {
        caps->flags &= ~ZEL_VIN_CAP_P_IRIS;
    }
}

}  // namespace

// A failed probe returns before the entry is touched, but pins claimed up to then remain in pins.
int resolveProbedIris(ZEL_IrisCfg &entry, IrisProbePins &pins)
{
    // A lens without such a chip is probed all the same.
    ZEL_irisChipReset();

    // A copy, because the assignment below overwrites the entry that these settings are read from.
    const ZEL_IrisProbeCfg cfg = entry.probe;
    const std::optional<u32> type = probe(cfg, pins);
    if (!type)
        return -1;
    ZEL_INFO("irisCfgTmp.irisType =%d", *type);

    // Every member not named becomes zero, so a DC iris whose dcDrive is neither PWM nor DAC keeps
    // devType 0.
    entry = {.irisType = *type};
    if (*type == ZEL_IRIS_TYPE_P) {
        entry.devType = ZEL_IRIS_DEV_LENS;
        entry.pIris = cfg.pIris;
        tellVideoInput(true);
    } else if (cfg.dcDrive == ZEL_IRIS_DC_BY_PWM) {
        entry.devType = ZEL_IRIS_DEV_PWM;
        entry.pwm = cfg.pwm;
    } else if (cfg.dcDrive == ZEL_IRIS_DC_BY_DAC) {
        entry.devType = ZEL_IRIS_DEV_DAC;
        entry.dac.chip = cfg.dacChip;
        entry.dac.driveChannel = cfg.dacDriveChannel;
        entry.dac.referenceChannel = cfg.dacReferenceChannel;
    }
    return 0;
}

void resolveHallOrDcIris(ZEL_IrisCfg &entry, bool isHall)
{
    // Copied for the same reason as in resolveProbedIris: both branches replace the whole entry.
    const ZEL_IrisHallOrDcCfg cfg = entry.hallOrDc;
    if (isHall) {
        entry = {.irisType = ZEL_IRIS_TYPE_HALL, .devType = ZEL_IRIS_DEV_LENS};
        // Member by member, which leaves out the padding.
        std::ranges::copy(cfg.hall.words, entry.hall.words);
        std::ranges::copy(cfg.hall.bytes, entry.hall.bytes);
    } else {
        entry = {.irisType = ZEL_IRIS_TYPE_DC, .devType = ZEL_IRIS_DEV_PWM};
        entry.pwm = cfg.pwm;
    }
    // Called for both kinds: Hall sets the P-iris flag and DC clears it.
    tellVideoInput(isHall);
}

}  // namespace zel
