// The BMA421 accelerometer, which is read once for each request.
#include "lib/byte_order.h"
#include "lib/gpio.h"
#include "lib/logged_registers.h"
#include "lib/module_state.h"
#include "optics/imu/zel_imu.h"

namespace zel {
namespace {

constexpr u8 kRegChipId = 0x00;
constexpr u8 kRegStatus = 0x03;
constexpr u8 kRegAccelData = 0x12;
constexpr u8 kRegAccelConfig = 0x40;
constexpr u8 kRegAccelRange = 0x41;
constexpr u8 kRegPowerConfig = 0x7C;
constexpr u8 kRegPowerControl = 0x7D;

constexpr u8 kChipId = 0x11;
constexpr u8 kAccelOn = 0x04;
constexpr u8 kAveraged50Hz = 0x17;
constexpr u8 kPowerSaveSelfWake = 0x03;
constexpr u8 kRange2G = 0x00;
constexpr u32 kDroppedBits = 6;

constexpr u32 kWakeUpMs = 2;
constexpr u32 kWriteTries = 5;
constexpr u32 kWritePauseMs = 10;

constexpr SetUpStep kSettings[] = {
    {kRegPowerControl, kAccelOn, "PWR_CTRL fail!!"},
    {kRegAccelConfig, kAveraged50Hz, "BANDWIDTH fail!!"},
    {kRegPowerConfig, kPowerSaveSelfWake, "PWR_CONF fail!!"},
    {kRegAccelRange, kRange2G, "ACC_RANGE fail!!"},
};

struct Bma421 {
    u32 instance;
    LoggedRegisters regs;
};
constinit ModuleState<Bma421> gBMA421Module;

int BMA421_WirteAndCheck(const LoggedRegisters &regs, u8 reg, u8 value)
{
    for (u32 attempt = 0; attempt < kWriteTries; ++attempt) {
        JOQ_msleep(kWritePauseMs);
        if (!regs.write8(reg, value)) {
            ZEL_WARN("set BMA421 reg%d fail ", reg);
            continue;
        }
        const std::optional<u8> actual = regs.read8(reg);
        if (actual == value)
            return 0;
        ZEL_WARN("set BMA421 reg%d to %d fail actual is %d status=%d", reg, value, actual.value_or(0), actual ? 0 : -1);
    }
    return -1;
}

int BMA421_Config(const LoggedRegisters &regs)
{
    (void)regs.read8(kRegChipId);  // only wakes the interface
    JOQ_msleep(kWakeUpMs);
    const std::optional<u8> id = regs.read8(kRegChipId);
    if (!id)
        return ZEL_FAIL("asdfafdsa");
    if (*id != kChipId)
        return ZEL_FAIL("do not BMA421 int");

    for (const SetUpStep &step : kSettings) {
        if (BMA421_WirteAndCheck(regs, step.reg, step.value) != 0)
            ZEL_WARN("%s", step.error);
    }
    return 0;
}

int enable(const Bma421 &chip, Site site = {})
{
    return BMA421_Config(chip.regs) == 0 ? 0 : ZEL_FAIL_AT(site, "Fail to enable BMA421 %d", chip.instance);
}

int BMA421_open(const ZEL_ImuPortCfg &cfg)
{
    auto chip = gBMA421Module.start(cfg.instance);
    if (!chip->regs.create(cfg.bus, cfg.address) || enable(*chip) != 0)
        return -1;
    if (Gpio(cfg.intGpio).present())
        return ZEL_FAIL("Fail to init irq");
    return chip.commit();
}

int BMA421_close()
{
    gBMA421Module.reset();
    return 0;
}

int BMA421_ReadAccel(ImuRawData &raw)
{
    const Bma421 &chip = *gBMA421Module;
    std::array<u8, sizeof(ImuSample)> bytes{};
    if (!chip.regs.read8(kRegStatus) || !chip.regs.read(kRegAccelData, bytes))
        return ZEL_FAIL("read Accel failed.");

    // Applications expect 0 to 1023, so the sign is not extended.
    const auto axis = [&](u32 index) -> s16 { return loadLe16(Bytes(bytes).subspan(2 * index)) >> kDroppedBits; };
    const ImuSample sample{axis(0), axis(1), axis(2)};
    raw.accel.samples[0] = sample;
    raw.sampleCount = 1;

    // Gravity always shows on some axis, unless the chip has lost its settings.
    if (sample.x == 0 && sample.y == 0 && sample.z == 0) {
        ZEL_INFO("acc is zero reset config");
        enable(chip);
    }
    return 0;
}

// The chip's impact engine is not used. Applications send these two all the same, and expect them to succeed.

int BMA421_GetImpactInfo(ImuImpactInfo &)
{
    ZEL_INFO("BMA421_GetImpactInfo error");
    return 0;
}

int BMA421_SetImpactSen(u32, u32)
{
    ZEL_INFO("Impact Sensitivity set successful");
    return 0;
}

constexpr ImuOps kOps{
    .open = BMA421_open,
    .close = BMA421_close,
    .readRaw = BMA421_ReadAccel,
    .getImpactInfo = BMA421_GetImpactInfo,
    .setImpactSen = BMA421_SetImpactSen,
};

}  // namespace

int ZEL_bma421Init()
{
    if (ZEL_imuRegister(ZEL_IMU_BMA421, kOps) != 0)
        return ZEL_FAIL("Fail to register BMA421");
    ZEL_INFO("ZEL_bma421Init success !!!");
    return 0;
}

int ZEL_bma421Exit() { return 0; }

}  // namespace zel
