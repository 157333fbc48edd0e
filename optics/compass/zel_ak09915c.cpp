// The AK09915C magnetometer.
#include "optics/compass/magnetometer.h"
#include "optics/compass/zel_compass.h"

namespace zel {
namespace {

constexpr u8 kRegCompanyId = 0x00;  // the device id follows
constexpr u8 kRegStatus1 = 0x10;
constexpr u8 kRegData = 0x11;
constexpr u8 kRegControl2 = 0x31;

constexpr u8 kCompanyId = 0x48;
constexpr u8 kDeviceId = 0x10;
constexpr u8 kModePowerDown = 0x00;
constexpr u8 kModeLowNoise = 1 << 6;

// Up to the second status register: the chip holds its data until that has been read.
constexpr u32 kDataLength = 8;
constexpr u32 kModeChangeMs = 100;

constinit Magnetometers gAK09915C;

int AK09915C_config(const LoggedRegisters &regs, u8 mode)
{
    std::array<u8, 2> id{};
    if (!regs.read(kRegCompanyId, id) || (id[0] != kCompanyId && id[1] != kDeviceId))  // either match will do
        return ZEL_FAIL("AK09915C_config failed");
    ZEL_INFO("Get AK09915C ID success.");

    const SetUpStep steps[] = {
        {kRegControl2, kModePowerDown, "init AK09915C failed", kModeChangeMs},
        {kRegControl2, static_cast<u8>(mode | kModeLowNoise), "init AK09915C failed"},
    };
    return regs.run(steps) ? 0 : -1;
}

int AK09915C_open(const ZEL_CompassCfg &cfg)
{
    auto chip = gAK09915C[cfg.portId].start();
    if (const Gpio reset(cfg.rstGpio); reset.present()) {
        if (!chip->reset.claimOutput(reset))
            return ZEL_FAIL("Fail to request rstGio %d.", reset.pin());
        chip->leaveReset();
    }

    ZEL_INFO("busId %d address %d", cfg.bus, cfg.address);
    if (!chip->regs.create(cfg.bus, cfg.address) || AK09915C_config(chip->regs, cfg.mode) != 0)
        return ZEL_FAIL("Fail to enable AK09915C");
    return chip.commit();
}

int AK09915C_close(u32 portId)
{
    gAK09915C[portId].reset();
    return 0;
}

int AK09915C_readData_proc(CompassData &data)
{
    const Magnetometer &chip = *gAK09915C[data.portId];
    return chip.regs.read8(kRegStatus1) ? chip.readAxes<kDataLength>(kRegData, data) : -1;
}

constexpr CompassOps kOps{.open = AK09915C_open, .close = AK09915C_close, .readData = AK09915C_readData_proc};

}  // namespace

int ZEL_AK09915CInit()
{
    return ZEL_compassRegister(ZEL_COMPASS_AK09915C, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register AK09915C");
}

int ZEL_AK09915CExit() { return 0; }

}  // namespace zel
