// The IST8308 magnetometer.
#include "optics/compass/magnetometer.h"
#include "optics/compass/zel_compass.h"

namespace zel {
namespace {

constexpr u8 kRegId = 0x00;
constexpr u8 kRegData = 0x11;
constexpr u8 kRegControl1 = 0x30;
constexpr u8 kRegControl2 = 0x31;
constexpr u8 kRegControl4 = 0x34;
constexpr u8 kRegOversampling = 0x41;

constexpr u8 kStrongNoiseFilter = 0x60;
constexpr u8 kNarrowRange = 0x01;
constexpr u8 kOversample32 = 0x2D;

constexpr u32 kDataLength = 7;
constexpr u32 kWritePauseMs = 10;

constinit Magnetometers gIST8308;

// Whatever answers at the address is taken for this chip.
int IST8308_config(const LoggedRegisters &regs, u8 mode)
{
    const std::optional<u8> id = regs.read8(kRegId);
    if (!id)
        return ZEL_FAIL("IST8308_config failed");
    ZEL_INFO("Get IST8308 ID success, id=%#x", *id);

    constexpr const char *kError = "init IST8308 failed";
    const SetUpStep steps[] = {
        {kRegControl1, kStrongNoiseFilter, kError, kWritePauseMs},
        {kRegControl2, mode, kError, kWritePauseMs},
        {kRegControl4, kNarrowRange, kError, kWritePauseMs},
        {kRegOversampling, kOversample32, kError, kWritePauseMs},
    };
    return regs.run(steps) ? 0 : -1;
}

int IST8308_open(const ZEL_CompassCfg &cfg)
{
    auto chip = gIST8308[cfg.portId].start();
    if (const Gpio reset(cfg.rstGpio); reset.present()) {
        if (!chip->reset.claimOutput(reset))
            ZEL_ERROR("Fail to request rstGio");  // another port may hold a pin that they share
        chip->leaveReset();
    }

    ZEL_INFO("IST8308, busId %d address %d", cfg.bus, cfg.address);
    if (!chip->regs.create(cfg.bus, cfg.address) || IST8308_config(chip->regs, cfg.mode) != 0)
        return ZEL_FAIL("Fail to enable IST8308");
    ZEL_INFO("IST8308 open ok !");
    return chip.commit();
}

int IST8308_close(u32 portId)
{
    gIST8308[portId].reset();
    return 0;
}

int IST8308_readData(CompassData &data) { return gIST8308[data.portId]->readAxes<kDataLength>(kRegData, data); }

constexpr CompassOps kOps{.open = IST8308_open, .close = IST8308_close, .readData = IST8308_readData};

}  // namespace

int ZEL_ist8308Init()
{
    return ZEL_compassRegister(ZEL_COMPASS_IST8308, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register IST8308");
}

int ZEL_ist8308Exit() { return 0; }

}  // namespace zel
