// The FT5x0x capacitive touch controllers: I2C, an interrupt line that is low while touched, and a reset line.
#include "core/zel_tib.h"
#include "lib/byte_order.h"
#include "lib/list.h"
#include "lib/log.h"
#include "mcu/touch/zel_touchpanel.h"

namespace zel {
namespace {

constexpr u8 FT5X0X_READ_TD_STATUS = 0x02;
constexpr u8 FT5X0X_INTERRUPT_MODE = 0xA4;
constexpr u8 FT5X0X_FIRMWARE_ID = 0xA6;
constexpr u32 kRegisterCount = 256;

struct PointRegisters {
    u8 x;
    u8 y;
};
constexpr std::array<PointRegisters, kMaxTouchPoints> FT5X0X_CoordiReg{
    {{0x03, 0x05}, {0x09, 0x0B}, {0x0F, 0x11}, {0x15, 0x17}, {0x1B, 0x1D}}};

constexpr u8 kPointCountMask = 0x0F;
constexpr u16 kCoordinateMask = 0x0FFF;
constexpr u16 kLifted = 1 << 14;  // in the X word
constexpr u8 kLowWhileTouched = 0;
constexpr u16 kPressure = 100;  // the chip measures none

constexpr u32 kResetStepMs = 5;
constexpr u32 kBootMs = 295;
constexpr u32 kModeTries = 3;

constexpr u32 kTxBufferSize = 256;
constexpr u32 kUpWriteTimeoutMs = 1000;

// ---- The bus and the pins ----

bool FT5X0X_read(const TouchpanelChipObj &chip, u8 reg, MutableBytes values)
{
    if (chip.i2c.read(reg, values))
        return true;
    ZEL_tibWrite(ZEL_TIB_TOUCH_READ);
    ZEL_ERROR("Fail to read");
    return false;
}

bool FT5X0X_write(const TouchpanelChipObj &chip, u8 reg, u8 value)
{
    if (chip.i2c.write8(reg, value))
        return true;
    ZEL_tibWrite(ZEL_TIB_TOUCH_WRITE);
    ZEL_ERROR("Fail to write");
    return false;
}

std::optional<u8> readByte(const TouchpanelChipObj &chip, u8 reg)
{
    u8 value = 0;
    return FT5X0X_read(chip, reg, mutableBytesOf(value)) ? std::optional(value) : std::nullopt;
}

int setInterruptMode(const TouchpanelChipObj &chip, Site site = {})
{
    if (!FT5X0X_write(chip, FT5X0X_INTERRUPT_MODE, kLowWhileTouched))
        return ZEL_FAIL_AT(site, "write FT5X0X_INTERRUPT_MODE error");
    return 0;
}

int FT5X0X_busInit(TouchpanelChipObj &chip)
{
    if (!chip.i2c.create(chip.cfg.bus, chip.cfg.address))
        return ZEL_FAIL("Fail to init I2C%d Device 0x%x maybe no this chip.", chip.cfg.bus, chip.cfg.address);
    ZEL_INFO("VEM_i2cDevCreate I2C%d Device 0x%x ok.", chip.cfg.bus, chip.cfg.address);

    if (!chip.txBuffer.allocate(kTxBufferSize)) {
        chip.i2c.release();
        return ZEL_FAIL("Fail to malloc TxBuf memory");
    }
    return 0;
}

void pulseReset(const TouchpanelChipObj &chip)
{
    chip.resetPin.set(1);
    JOQ_msleep(kResetStepMs);
    chip.resetPin.pulse(0, kResetStepMs);
    JOQ_msleep(kBootMs);
}

int FT5X0X_gpioInit(TouchpanelChipObj &chip)
{
    if (!chip.resetPin.claimOutput(Gpio(chip.cfg.resetGpio)))
        return ZEL_FAIL("Fail to Get pin");
    pulseReset(chip);
    ZEL_INFO("FT5X0X_gpioInit ok");
    return 0;
}

void FT5X0X_gpioExit(TouchpanelChipObj &chip)
{
    if (!chip.resetPin.release())
        ZEL_ERROR("Fail to put pin");
}

void FT5X0X_gpioIsr(TouchpanelChipObj &chip) { chip.work.queue(); }

// ---- Starting and stopping ----

int FT5X0X_init(TouchpanelChipObj &chip)
{
    return FT5X0X_busInit(chip) == 0 ? 0 : ZEL_FAIL("Fail to init ft5x0x i2c bus");
}

int FT5X0X_exit(TouchpanelChipObj &chip)
{
    chip.txBuffer.release();
    chip.i2c.release();
    FT5X0X_gpioExit(chip);
    return 0;
}

int FT5X0X_disable(TouchpanelChipObj &chip)
{
    chip.interrupt.disable();
    chip.interrupt.release();
    chip.interruptPin.release();
    return 0;
}

int start(TouchpanelChipObj &chip, Site site = {})
{
    if (!chip.interruptPin.claimInput(Gpio(chip.cfg.interruptGpio)))
        return ZEL_FAIL_AT(site, "Fail to Get pin");
    if (!chip.interrupt.attach(Gpio(chip.cfg.interruptGpio), VEM_TRIGGER_FALLING, callback<FT5X0X_gpioIsr>(chip)))
        return ZEL_FAIL_AT(site, "VEM_gpioRegInt failed");
    if (!chip.interrupt.enable()) {
        ZEL_BARE_ERROR("VEM_gpioEnableInt failed! ");
        return -1;
    }
    if (FT5X0X_gpioInit(chip) != 0)
        return ZEL_FAIL_AT(site, "Fail to FT5X0X_gpioInit");
    return setInterruptMode(chip, site);
}

int FT5X0X_enable(TouchpanelChipObj &chip)
{
    if (start(chip) != 0) {
        FT5X0X_disable(chip);
        return -1;
    }
    ZEL_INFO("ft5x0x_enable ok");
    return 0;
}

// ---- Touches ----

int FT5X0X_getStatus(TouchpanelChipObj &chip)
{
    const Lock lock(chip.spinlock);
    return chip.interruptPin.level() == 0U ? 1 : 0;
}

u16 mirror(u16 value, u32 maximum) { return value > maximum ? 0 : maximum - value; }

TouchPoint orient(TouchPoint point, const ZEL_TouchpanelCfg &cfg)
{
    if (cfg.swapXY == 1)
        std::swap(point.x, point.y);
    if (cfg.invertX != 0)
        point.x = mirror(point.x, cfg.maxX);
    if (cfg.invertY != 0)
        point.y = mirror(point.y, cfg.maxY);
    return point;
}

std::optional<u16> readCoordinate(const TouchpanelChipObj &chip, u8 reg, Site site)
{
    std::array<u8, 2> bytes{};
    if (FT5X0X_read(chip, reg, bytes))
        return loadBe16(bytes);
    ZEL_ERROR_AT(site, "read addr:%x error", reg);
    return std::nullopt;
}

std::optional<TouchPoint> readPoint(const TouchpanelChipObj &chip, PointRegisters regs, Site site = {})
{
    const std::optional<u16> x = readCoordinate(chip, regs.x, site);
    const std::optional<u16> y = x ? readCoordinate(chip, regs.y, site) : std::nullopt;
    if (!x || !y)
        return std::nullopt;
    const u16 pressure = (*x & kLifted) != 0 ? 0 : kPressure;
    return orient({static_cast<u16>(*x & kCoordinateMask), static_cast<u16>(*y & kCoordinateMask), pressure}, chip.cfg);
}

// The single point is read whatever the chip counts.
u32 pointsToRead(u32 reportMode, u8 status)
{
    if (reportMode == ZEL_TOUCH_REPORT_SINGLE)
        return 1;
    return reportMode == ZEL_TOUCH_REPORT_MULTIPLE ? status & kPointCountMask : 0;
}

int FT5X0X_getCoordinate(TouchpanelChipObj &chip)
{
    const std::optional<u8> status = readByte(chip, FT5X0X_READ_TD_STATUS);
    if (!status)
        return ZEL_FAIL("read FT5X0X_READ_TD_STATUS error");

    chip.validPoints = 0;
    for (const PointRegisters regs : atMost(FT5X0X_CoordiReg, pointsToRead(chip.cfg.reportMode, *status))) {
        const std::optional<TouchPoint> point = readPoint(chip, regs);
        if (!point)
            return -1;
        chip.points[chip.validPoints] = *point;
        if (point->pressure == 0)
            ZEL_INFO("ignored pressure");
        else
            ++chip.validPoints;
    }
    return 0;
}

int FT5X0X_clearInterrupt(u32) { return 0; }  // the chip latches nothing

// ---- Health and identity ----

int FT5X0X_printReg(TouchpanelChipObj &chip)
{
    ZEL_INFO("********* ft5x0x all reg ************");
    for (u32 reg = 0; reg < kRegisterCount; ++reg)
        ZEL_INFO("[0x%x] = 0x%x", reg, readByte(chip, reg).value_or(0));
    ZEL_INFO("********* ft5x0x all reg end ********");
    return 0;
}

// A chip that has restarted by itself has forgotten its interrupt mode.
int FT5X0X_statecheck(TouchpanelChipObj &chip)
{
    return readByte(chip, FT5X0X_INTERRUPT_MODE) == kLowWhileTouched ? 0 : -1;
}

int FT5X0X_reset(TouchpanelChipObj &chip)
{
    pulseReset(chip);
    // A stop cuts the chip's boot time short, and its silence would then be reported as a fault.
    for (u32 attempt = 0; attempt < kModeTries && !JOQ_thrShouldStop(); ++attempt) {
        if (setInterruptMode(chip) != 0)
            continue;
        const std::optional<u8> mode = readByte(chip, FT5X0X_INTERRUPT_MODE);
        if (mode == kLowWhileTouched)
            return 0;
        if (!mode)
            ZEL_ERROR("read FT5X0X_INTERRUPT_MODE error");
    }
    return -1;
}

int FT5X0X_getVersion(TouchpanelChipObj &chip, u32 &version)
{
    const std::optional<u8> id = readByte(chip, FT5X0X_FIRMWARE_ID);
    if (!id)
        return ZEL_FAIL("read FT5X0X_FIRMWARE_ID error");
    version = *id;
    ZEL_INFO("ft5x0x firmware ID:0x%x", version);
    return 0;
}

// ---- Firmware access ----

int FT5X0X_upBegin(TouchpanelChipObj &chip, u32) { return FT5X0X_disable(chip); }

int FT5X0X_upEnd(TouchpanelChipObj &, u32) { return 0; }  // the interrupt stays off until the next load

// The first byte names the register, and the rest takes the answer.
int FT5X0X_upRead(TouchpanelChipObj &chip, MutableBytes buffer)
{
    return !buffer.empty() && FT5X0X_read(chip, buffer[0], buffer.subspan(1)) ? 0 : -1;
}

int FT5X0X_upWrite(TouchpanelChipObj &chip, Bytes bytes)
{
    if (bytes.size() > chip.txBuffer.size())
        return -1;
    std::ranges::copy(bytes, chip.txBuffer.begin());
    if (chip.i2c.transfer(i2cWrite(chip.txBuffer.first(bytes.size()), kUpWriteTimeoutMs)))
        return 0;
    ZEL_tibWrite(ZEL_TIB_TOUCH_WRITE);
    return ZEL_FAIL("Fail to VEM_i2cTransfer");
}

constexpr TouchChipOps kOps{
    .init = FT5X0X_init,
    .exit = FT5X0X_exit,
    .enable = FT5X0X_enable,
    .disable = FT5X0X_disable,
    .getStatus = FT5X0X_getStatus,
    .getCoordinate = FT5X0X_getCoordinate,
    .clearInterrupt = FT5X0X_clearInterrupt,
    .printReg = FT5X0X_printReg,
    .statecheck = FT5X0X_statecheck,
    .reset = FT5X0X_reset,
    .getVersion = FT5X0X_getVersion,
    .upBegin = FT5X0X_upBegin,
    .upEnd = FT5X0X_upEnd,
    .upRead = FT5X0X_upRead,
    .upWrite = FT5X0X_upWrite,
};

}  // namespace

int ZEL_ft5x0xInit()
{
    if (ZEL_touchpanelRegister(ZEL_TOUCH_FT5X0X, kOps) != 0)
        return ZEL_FAIL("Fail to register TOUCHPANEL");
    if (ZEL_touchpanelRegister(ZEL_TOUCH_FT5X0X_SECOND, kOps) != 0)
        return ZEL_FAIL("Fail to register TOUCHPANEL2");
    return 0;
}

int ZEL_ft5x0xExit() { return 0; }

}  // namespace zel
