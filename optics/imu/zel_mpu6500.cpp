// The MPU6500 gyroscope and accelerometer.
#include "lib/byte_order.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "optics/imu/imu_sampler.h"
#include "optics/imu/zel_imu.h"

namespace zel {
namespace {

constexpr u8 kRegRateDivider = 0x19;
constexpr u8 kRegFilter = 0x1A;
constexpr u8 kRegGyroConfig = 0x1B;
constexpr u8 kRegAccelConfig = 0x1C;
constexpr u8 kRegIntPin = 0x37;
constexpr u8 kRegIntEnable = 0x38;
constexpr u8 kRegAccelData = 0x3B;
constexpr u8 kRegGyroData = 0x43;
constexpr u8 kRegSignalPathReset = 0x68;
constexpr u8 kRegUserControl = 0x6A;
constexpr u8 kRegPower1 = 0x6B;
constexpr u8 kRegPower2 = 0x6C;

constexpr u8 kIntPinActiveLow = 1 << 7;
constexpr u8 kIntPinClearOnAnyRead = 1 << 4;
constexpr u8 kIntDataReady = 1 << 0;
constexpr u8 kAllSignalPaths = 0x07;
constexpr u8 kUserClearData = 1 << 0;
constexpr u8 kPower1Reset = 1 << 7;
constexpr u8 kPower1BestClock = 0x01;
constexpr u8 kPower2AllAxesOn = 0x00;
constexpr u32 kRangeShift = 3;
constexpr u32 kMaxRange = 3;

constexpr u32 kBaseRateHz = 1000;
constexpr u32 kMinRateHz = 4;
constexpr u32 kWritePauseMs = 1;
constexpr u32 kStartUpMs = 200;
constexpr u32 kTimerPeriodMs = 800;

constexpr ImuDataLayout kLayout{.gyroReg = kRegGyroData, .accelReg = kRegAccelData, .loadWord = loadBe16};

constexpr SetUpStep kReset[] = {
    {kRegPower1, kPower1Reset, "reset MPU6500 failed", kWritePauseMs},
    {kRegPower1, 0, "wake up MPU6500 failed", kWritePauseMs},
    {kRegSignalPathReset, kAllSignalPaths, "rest MPU6500 module failed", kWritePauseMs},
    {kRegUserControl, kUserClearData, "clear MPU6500 module failed", kWritePauseMs},
};

constexpr SetUpStep kStart[] = {
    {kRegPower1, kPower1BestClock, "set clock failed. "},
    {kRegPower2, kPower2AllAxesOn, "set senor failed. ", kStartUpMs},
};

struct LowPass {
    u32 bandwidthHz;
    u8 code;
};
constexpr LowPass kLowPasses[] = {{188, 1}, {98, 2}, {42, 3}, {20, 4}, {10, 5}, {0, 6}};

constinit ModuleState<ImuSampler> gMPU6500Module;

bool setRange(u8 reg, u32 range, const char *error, Site site = {})
{
    if (range <= kMaxRange)
        return gMPU6500Module->regs().run(SetUpStep{reg, static_cast<u8>(range << kRangeShift), error}, site);
    ZEL_ERROR_AT(site, "%s", error);
    return false;
}

// With the widest filter that passes no more than half the rate.
bool MPU6500_setRate(u32 rateHz)
{
    const u32 divisor = kBaseRateHz / std::clamp(rateHz, kMinRateHz, kBaseRateHz);
    const u32 halfRateHz = kBaseRateHz / divisor / 2;
    const LowPass *filter = findEntry(kLowPasses, [&](LowPass pass) { return pass.bandwidthHz <= halfRateHz; });

    const LoggedRegisters &regs = gMPU6500Module->regs();
    if (!regs.run(SetUpStep{kRegRateDivider, static_cast<u8>(divisor - 1), "set LPF failed"}))
        return false;
    ZEL_INFO("MPU6500 sample rate is %d.", rateHz);
    return regs.run(SetUpStep{kRegFilter, filter->code, "set LPF failed"});
}

int MPU6500_setInt(bool enable)
{
    const u8 pin = enable ? kIntPinActiveLow | kIntPinClearOnAnyRead : 0;
    const u8 sources = enable ? kIntDataReady : 0;
    const SetUpStep steps[] = {
        {kRegIntPin, pin, "set Int failed", kWritePauseMs},
        {kRegIntEnable, sources, "enable Int failed"},
    };
    if (!gMPU6500Module->regs().run(steps))
        return -1;
    if (!enable)
        gMPU6500Module->stop();
    return 0;
}

bool MPU6500_config(const ZEL_ImuPortCfg &cfg)
{
    const LoggedRegisters &regs = gMPU6500Module->regs();
    return regs.run(kReset) && setRange(kRegGyroConfig, cfg.gyroRange, "set gyro scale range failed") &&
           setRange(kRegAccelConfig, cfg.accelRange, "set accel scale range failed") && MPU6500_setRate(cfg.rate) &&
           regs.run(kStart) && MPU6500_setInt(true) == 0;
}

int MPU6500_open(const ZEL_ImuPortCfg &cfg)
{
    auto sampler = gMPU6500Module.start();
    if (!sampler->create(cfg, kLayout))
        return -1;
    if (!MPU6500_config(cfg))
        return ZEL_FAIL("Fail to enable MPU6500 %d", cfg.instance);

    if (const Gpio pin(cfg.intGpio); pin.present())
        return sampler->startOnPin(pin, callback<&ImuSampler::trigger>(*sampler)) ? sampler.commit() : -1;
    if (!sampler->startOnTimer(kTimerPeriodMs))
        return -1;
    ZEL_INFO("MPU6500_Timer ok");
    return sampler.commit();
}

int MPU6500_close()
{
    MPU6500_setInt(false);
    gMPU6500Module.reset();
    return 0;
}

int MPU6500_readRaw(ImuRawData &raw) { return gMPU6500Module->readRaw(raw); }

constexpr ImuOps kOps{
    .open = MPU6500_open,
    .close = MPU6500_close,
    .readRaw = MPU6500_readRaw,
    .setInt = MPU6500_setInt,
};

}  // namespace

int ZEL_mpu6500Init() { return ZEL_imuRegister(ZEL_IMU_MPU6500, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register MPU6500"); }

int ZEL_mpu6500Exit() { return 0; }

}  // namespace zel
