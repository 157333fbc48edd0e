// The BMI160 gyroscope and accelerometer, and its proc file.
#include "core/proc_root.h"
#include "lib/byte_order.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "optics/imu/imu_sampler.h"
#include "optics/imu/zel_imu.h"

namespace zel {
namespace {

constexpr u8 kRegChipId = 0x00;
constexpr u8 kRegError = 0x02;
constexpr u8 kRegGyroData = 0x0C;
constexpr u8 kRegAccelData = 0x12;
constexpr u8 kRegIntStatus = 0x1C;  // and the next
constexpr u8 kRegAccelConfig = 0x40;
constexpr u8 kRegAccelRange = 0x41;
constexpr u8 kRegGyroConfig = 0x42;
constexpr u8 kRegGyroRange = 0x43;
constexpr u8 kRegFifoConfig = 0x46;
constexpr u8 kRegIntEnable1 = 0x51;
constexpr u8 kRegIntOutput = 0x53;
constexpr u8 kRegIntLatch = 0x54;
constexpr u8 kRegIntMap = 0x55;
constexpr u8 kRegConfig = 0x6A;
constexpr u8 kRegInterface = 0x6B;
constexpr u8 kRegPowerTrigger = 0x6C;
constexpr u8 kRegNvConfig = 0x70;
constexpr u8 kRegCommand = 0x7E;

constexpr u8 kChipId = 0xD1;
constexpr u8 kErrorCodeMask = 0x1E;
constexpr u8 kConfigNormalFilter = 0x20;
constexpr u8 kConfigRateMask = 0x0F;
constexpr u32 kFirstAccelRate = 1;
constexpr u32 kFirstGyroRate = 6;
constexpr u8 kIntDataReady = 1 << 4;
constexpr u8 kInt1EdgeActiveLow = 0x09;
constexpr u8 kIntUnlatchedInput1 = 0x10;
constexpr u8 kCommandReset = 0xB6;
constexpr u8 kCommandAccelNormal = 0x11;
constexpr u8 kCommandGyroNormal = 0x15;

constexpr std::array<u8, 3> kDataReadyOnInt1{0x00, 0x80, 0x00};
constexpr std::array<u8, 2> kFifoSettings{0x80, 0xD0};
constexpr std::array<u8, 4> kAccelRanges{0x03, 0x05, 0x08, 0x0C};  // 2 to 16 g
constexpr std::array<u8, 4> kGyroRanges{0x03, 0x02, 0x01, 0x00};   // 250 to 2000 degrees a second

constexpr u32 kIdTries = 5;
constexpr u32 kIdPauseMs = 3;
constexpr u32 kLastProbedAddress = 126;

constexpr ImuDataLayout kLayout{
    .gyroReg = kRegGyroData,
    .accelReg = kRegAccelData,
    .loadWord = loadLe16,
    .logsGyroFailure = true,
};

constexpr SetUpStep kReset[] = {
    {kRegPowerTrigger, 0, "set gyro auto transition failed"},
    {kRegCommand, kCommandReset, "reset hardware failed", 3},
    {kRegCommand, kCommandAccelNormal, "reset hardware failed", 10},
    {kRegCommand, kCommandGyroNormal, "reset hardware failed", 100},
};

constexpr SetUpStep kIntPin[] = {
    {kRegIntOutput, kInt1EdgeActiveLow, "set int out failed!"},
    {kRegIntLatch, kIntUnlatchedInput1, "set int mode failed!"},
};

constexpr SetUpStep kInterface[] = {
    {kRegConfig, 0, "set nvm programing failed!"},
    {kRegInterface, 0, "set interface failed!"},
    {kRegNvConfig, 0, "set interface from nvm failed"},
};

struct Bmi160 {
    u32 bus;
    u32 address;
    // The interrupt keeps these two for the proc file.
    std::array<std::atomic<u8>, 2> int_status{};
    std::atomic<u32> read_error{0};
    ImuSampler sampler;
    ProcFile proc;
};
constinit ModuleState<Bmi160> gBMI160Module;

const LoggedRegisters &regs() { return gBMI160Module->sampler.regs(); }

// ---- Setting the chip up ----

int BMI160_detect()
{
    for (u32 attempt = 0; attempt < kIdTries; ++attempt) {
        const std::optional<u8> id = regs().read8(kRegChipId);
        if (!id)
            return ZEL_FAIL("Read chip id register failed!");
        JOQ_msleep(kIdPauseMs);
        if (*id == kChipId)
            return 0;
    }
    return ZEL_FAIL("No bmi160 devices dectect!");
}

int BMI160_reset()
{
    if (!regs().run(kReset))
        return -1;
    const std::optional<u8> error = regs().read8(kRegError);
    if (!error)
        return ZEL_FAIL("read Error reg failed");
    return (*error & kErrorCodeMask) == 0 ? 0 : ZEL_FAIL("Error dectected: 0x%x", *error);
}

constexpr u8 configFor(u32 rateCode) { return kConfigNormalFilter | (rateCode & kConfigRateMask); }

int BMI160_setRanges(const ZEL_ImuPortCfg &cfg)
{
    if (cfg.accelRange >= kAccelRanges.size())
        return ZEL_FAIL("set accel scale range failed");
    if (!regs().write8(kRegAccelRange, kAccelRanges[cfg.accelRange]))
        return ZEL_FAIL("set BMI160 set acc range failed");
    if (cfg.gyroRange >= kGyroRanges.size())
        return ZEL_FAIL("set gyro scale range failed");
    if (!regs().write8(kRegGyroRange, kGyroRanges[cfg.gyroRange]))
        return ZEL_FAIL("set BMI160 set gyro range failed");
    return 0;
}

int BMI160_config(const ZEL_ImuPortCfg &cfg)
{
    if (BMI160_detect() != 0 || BMI160_reset() != 0 || !regs().run(kIntPin))
        return -1;
    if (!regs().write(kRegIntMap, kDataReadyOnInt1))
        return ZEL_FAIL("map int to pin failed!");
    if (!regs().write8(kRegAccelConfig, configFor(kFirstAccelRate + cfg.rate)))
        return ZEL_FAIL("set BMI160 ACC ODR failed");
    if (!regs().write8(kRegGyroConfig, configFor(kFirstGyroRate + cfg.gyroRate)))
        return ZEL_FAIL("set BMI160 GYRO ODR failed");
    if (!regs().write(kRegFifoConfig, kFifoSettings))
        return ZEL_FAIL("set fifo reg failed");
    return BMI160_setRanges(cfg) == 0 && regs().run(kInterface) ? 0 : -1;
}

// ---- The interrupt ----

int switchDataReady(bool enable, Site site = {})
{
    const std::optional<u8> sources = regs().read8(kRegIntEnable1, site);
    if (!sources)
        return ZEL_FAIL_AT(site, "BMI160 read int config failed");
    if (regs().write8(kRegIntEnable1, enable ? *sources | kIntDataReady : *sources & ~kIntDataReady, site))
        return 0;
    return ZEL_FAIL_AT(site, "%s", enable ? "BMI160 enable data int failed" : "BMI160 disable data interrupt failed");
}

int BMI160_setInt(bool enable)
{
    if (enable)
        return switchDataReady(true);

    // The handler reads the chip at real-time priority. At a rate too high for the bus, it would never let us on.
    ImuSampler &sampler = gBMI160Module->sampler;
    sampler.maskPin(true);
    const int result = switchDataReady(false);
    if (result == 0)
        sampler.stop();
    else
        sampler.maskPin(false);
    return result;
}

void BMI160_irq(Bmi160 &chip)
{
    u8 reg = kRegIntStatus;
    for (std::atomic<u8> &status : chip.int_status) {
        if (const std::optional<u8> value = chip.sampler.regs().read8(reg++))
            status = *value;
        else
            ++chip.read_error;
    }
    chip.sampler.trigger();
}

// ---- The proc file ----

// Through devices of its own, since sampling goes on meanwhile.
void scanBus(const Bmi160 &chip)
{
    ZEL_INFO("begin to dectect devices, first i2c addr: 0x%x", chip.address);
    for (u32 address = 0; address <= kLastProbedAddress; ++address) {
        I2cRegisters device;
        if (!device.create(chip.bus, address)) {
            ZEL_ERROR("pI2cDev is NULL");
            return;
        }
        if (const std::optional<u8> vendor = device.read8(kChipId))
            ZEL_INFO("detect i2c devices, addr: 0x%x, vendor: 0x%x", address, *vendor);
        else
            ZEL_ERROR("Fail to read");
    }
    ZEL_INFO("dectect test done");
}

void logCounters(const Bmi160 &chip)
{
    ZEL_INFO("interrupts times: %d, int status0: 0x%x, int status1: 0x%x, read error: %d", chip.sampler.triggerCount(),
             chip.int_status[0].load(), chip.int_status[1].load(), chip.read_error.load());
}

std::optional<u8> takeByte(CommandLine &line)
{
    const std::optional<u32> number = line.hex();
    return number && std::in_range<u8>(*number) ? std::optional<u8>(*number) : std::nullopt;
}

int logRegister(u8 reg, u8 value)
{
    ZEL_INFO("reg:0x%x val:0x:%x", reg, value);
    return 0;
}

int BMI160_procWrite(CommandLine line)
{
    const char command = line.letter();
    line.letter();  // the separator, whatever it is
    const std::optional<u8> reg = takeByte(line);
    const std::optional<u8> value = takeByte(line);

    if (command == 'r' && reg) {
        const std::optional<u8> found = regs().read8(*reg);
        return found ? logRegister(*reg, *found) : ZEL_FAIL("BMI160 proc read error!");
    }
    if (command == 'w' && reg && value)
        return regs().write8(*reg, *value) ? logRegister(*reg, *value) : ZEL_FAIL("BMI160 proc write failed");

    if (command == 'd')
        scanBus(*gBMI160Module);
    else if (command == 'i')
        logCounters(*gBMI160Module);
    else
        ZEL_ERROR("bad cmd!");
    return 0;
}

constexpr ProcOps kProcOps{.read = [](ProcOutput) { return 0; }, .write = BMI160_procWrite};

int BMI160_procInit(ProcFile &file)
{
    if (!file.add(ZEL_drvGetProcHandle(), "BMI160_debug", kProcOps))
        return ZEL_FAIL("JOQ_kProcAddFile error");
    ZEL_DETAIL("JOQ_kProcAddFile:BMI160 OK!");
    return 0;
}

// ---- The operations ----

int BMI160_open(const ZEL_ImuPortCfg &cfg)
{
    auto chip = gBMI160Module.start(cfg.bus, cfg.address);
    if (!chip->sampler.create(cfg, kLayout))
        return -1;
    if (BMI160_procInit(chip->proc) != 0) {
        ZEL_WARN("Fail to BMI160_procInit!");
        return -1;
    }
    if (BMI160_config(cfg) != 0)
        return ZEL_FAIL("Fail to configrure BMI160 %d", cfg.instance);
    if (BMI160_setInt(true) != 0)
        return ZEL_FAIL("Fail to enable BMI160 %d", cfg.instance);
    return chip->sampler.startOnPin(Gpio(cfg.intGpio), callback<BMI160_irq>(*chip)) ? chip.commit() : -1;
}

int BMI160_close()
{
    BMI160_setInt(false);
    gBMI160Module.reset();
    return 0;
}

int BMI160_readRaw(ImuRawData &raw) { return gBMI160Module->sampler.readRaw(raw); }

constexpr ImuOps kOps{.open = BMI160_open, .close = BMI160_close, .readRaw = BMI160_readRaw, .setInt = BMI160_setInt};

}  // namespace

int ZEL_BMI160Init() { return ZEL_imuRegister(ZEL_IMU_BMI160, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register BMI160"); }

int ZEL_BMI160Exit() { return 0; }

}  // namespace zel
