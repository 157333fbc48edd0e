// A TW8825 or TW8836 video processor in the place of the microcontroller: it runs a display, or alarms and locks.
#include "core/hwid/zel_hwid.h"
#include "core/misc/zel_misc.h"
#include "lib/byte_order.h"
#include "lib/gpio.h"
#include "lib/module_state.h"
#include "lib/thread.h"
#include "mcu/i2c/zel_mcuI2c.h"
#include "mcu/tw88xx/tw88xx_mailbox.h"
#include "mcu/tw88xx/tw88xx_upgrade.h"

namespace zel {
namespace {

using Page = Tw88xxRegisters::Page;

// Alarm outputs and locks are the same two bits.
constexpr u8 kOutputsReg = 0x90;
constexpr u32 kOutputCount = 2;
constexpr u32 kFirstOutputBit = 2;
constexpr u8 kOutputsMask = 0x0C;
constexpr u8 kInputsReg = 0x9B;
constexpr u8 kInput0 = 0x80;
constexpr u8 kInput1 = 0x40;

constexpr u8 kLcdLed = 9;
constexpr u32 kLedRequestSize = 2;

constexpr Gpio kResetGpio(19);
constexpr u32 kResetSettleMs = 10;
constexpr u32 kResetLevelColumn = 3;
constexpr Gpio kRestartGpio(31);  // the board's set-up makes it an output
constexpr u32 kRestartAfterResetMs = 100;
constexpr u32 kRestartAfterUpgradeMs = 10;

struct Tw88xx {
    bool servesAlarms;
    Tw88xxRegisters registers{};
    Mutex mutex{};  // held from a page selection to the last access that relies on it; also guards resetPin
    Tw88xxMailbox mailbox{registers, mutex};
    Tw88xxFlash flash{registers, mutex};
    Tw88xxUpgrade upgrade{flash};
    std::atomic<u32> alarms{0};  // as of the last interrupt
    Pin resetPin{};
    WorkItem work{};
    Pin interruptPin{};
    PinInterrupt interrupt{};
};

constinit ModuleState<Tw88xx> gI2cTW8825Obj;

// ---- The interrupt ----

void fetchAlarmInputs(Tw88xx &chip, Site site = {})
{
    u8 inputs = 0;
    if (chip.registers.selectUnchecked(Page::General) != 0 ||
        chip.registers.MCUI2C_TW8825RegRead(kInputsReg, inputs) != 0)
        return ZEL_ERROR_AT(site, "TW8825 i2c failed!");
    chip.mailbox.MCUI2C_TW8825SendCmd(Tw88xxCommand::Version);

    const u32 alarms = ((inputs & kInput0) != 0 ? 1U : 0U) | ((inputs & kInput1) != 0 ? 2U : 0U);
    chip.alarms = alarms;
    ZEL_WARN_AT(site, "TW8825 alarm = %#x", alarms);
}

void MCUI2C_KWorkqueCallBack(Tw88xx &chip)
{
    const Lock lock(chip.mutex);
    if (chip.servesAlarms)
        fetchAlarmInputs(chip);
    else if (const std::optional<u8> alarms = chip.mailbox.fetchReply())
        chip.alarms = *alarms;
}

void MCUI2C_TW8825Interrupt(Tw88xx &chip) { chip.work.queue(); }

// ---- Alarms and locks ----

int MCUI2C_TW8825WriteAlarm(Tw88xx &chip, u32 outputs)
{
    const u8 value = (outputs << kFirstOutputBit) & kOutputsMask;
    const Lock lock(chip.mutex);
    if (chip.registers.writeOn(Page::General, kOutputsReg, value) != 0)
        return ZEL_FAIL("TW8825 i2c failed!");
    ZEL_WARN("write %#x", value);
    return 0;
}

int MCUI2C_TW8825LockOperate(Tw88xx &chip, u32 door, bool open)
{
    if (door >= kOutputCount)
        return ZEL_FAIL("TW8825LockOperate parameter wrong!");

    const Lock lock(chip.mutex);
    u8 value = 0;
    if (chip.registers.select(Page::General) != 0 || chip.registers.MCUI2C_TW8825RegRead(kOutputsReg, value) != 0)
        return ZEL_FAIL("TW8825 i2c failed!");
    const u8 bit = 1U << (kFirstOutputBit + door);
    value = open ? value | bit : value & ~bit;
    if (chip.registers.MCUI2C_TW8825RegWriteAndCheck(kOutputsReg, value) != 0)
        return ZEL_FAIL("TW8825 i2c failed!");
    ZEL_WARN("LockOperate write %#x", value);
    return 0;
}

int MCUI2C_TW88xxReadAlarm(Tw88xx &chip, MutableBytes bits)
{
    if (!chip.servesAlarms)
        return 0;
    if (bits.size() != ZEL_MCU_ALARM_SIZE)
        return ZEL_FAIL_AT("MCUI2C_TW8825ReadAlarm", "TW8825ReadAlarm not support len!");
    storeLe(bits, chip.alarms);
    return ZEL_MCU_ALARM_SIZE;
}

int MCUI2C_TW88xxWriteAlarm(Tw88xx &chip, Bytes bits)
{
    if (!chip.servesAlarms)
        return 0;
    if (bits.size() != ZEL_MCU_ALARM_SIZE)
        return ZEL_FAIL_AT("MCUI2C_TW8825WriteAlarm", "TW8825WriteAlarm not support len!");
    return MCUI2C_TW8825WriteAlarm(chip, loadLe32(bits));
}

int MCUI2C_TW88xxLockOperate(Tw88xx &chip, Bytes request)
{
    if (request.size() != 1)
        return -1;
    return chip.servesAlarms ? MCUI2C_TW8825LockOperate(chip, request[0] >> 1, (request[0] & 1) != 0) : 0;
}

// ---- The display. Its firmware has one command for the LCD, whatever state is wanted. ----

int sendCommand(Tw88xxCommand command)
{
    const auto chip = gI2cTW8825Obj.use();
    return chip ? chip->mailbox.TW8836_sendCommCmd(command) : -1;
}

int TW8836_setlcd(u32, u32) { return sendCommand(Tw88xxCommand::Lcd); }

int MCUI2C_TW88xxledOperate(Bytes request, u16)
{
    return request.size() >= kLedRequestSize && request[0] == kLcdLed ? sendCommand(Tw88xxCommand::Lcd) : -1;
}

int getVersion(Tw88xx &chip, MutableBytes version) { return chip.mailbox.MCUI2C_getMcuVersion(version); }

// ---- Firmware ----

int MCUI2C_TW88xxUpgradeStart(Tw88xx &chip, u32)
{
    if (chip.flash.identify() != 0)
        return -1;
    chip.upgrade.begin();
    chip.mailbox.MCUI2C_TW8836SendCmd(Tw88xxCommand::Upgrade);
    chip.flash.MCUI2C_TW8836Halt(Tw88xxFlash::Cpu::Halted);
    ZEL_INFO("8836 into halt!");
    return 0;
}

int MCUI2C_TW88xxRawWrite(Tw88xx &chip, u32, Bytes frame) { return chip.upgrade.takeFrame(frame); }

int MCUI2C_TW88xxRawRead(Tw88xx &chip, u32, MutableBytes bytes) { return chip.upgrade.readAnswer(bytes); }

int MCUI2C_TW88xxUpgradeEnd(Tw88xx &chip)
{
    chip.flash.MCUI2C_TW8836Halt(Tw88xxFlash::Cpu::Running);
    ZEL_INFO("8836 exit halt!");
    kRestartGpio.pulse(0, kRestartAfterUpgradeMs);
    chip.mailbox.forgetVersion();
    return 0;
}

// ---- The proc file ----

void TW8836_reset(Tw88xx &chip, u32 level)
{
    if (const Lock lock(chip.mutex); !chip.resetPin.claimed() && !chip.resetPin.claimOutput(kResetGpio))
        ZEL_ERROR("VEM_gpioGetPin failed");
    kResetGpio.setDirection(VEM_GPIO_OUTPUT);
    kResetGpio.set(level);
    JOQ_msleep(kResetSettleMs);
    if (ZEL_checkProductType("Skarvelo") == 0)
        kRestartGpio.pulse(0, kRestartAfterResetMs);
}

int showVersion(Tw88xx &chip)
{
    Tw88xxMailbox::Version version{};
    const int result = getVersion(chip, version);
    if (result == 0)
        ZEL_INFO("version:%d,%d,%d,%d ", version[0], version[1], version[2], version[3]);
    else
        ZEL_INFO("get Version fail!");
    return result;
}

int MCUI2C_procWrite(Tw88xx &chip, CommandLine line)
{
    switch (const char letter = line.letter()) {
    case 's':
    case 'S':
        TW8836_reset(chip, tail(line.text(), kResetLevelColumn).starts_with('0') ? 0 : 1);
        return 0;
    case 'c':
        ZEL_INFO("lcd close!");
        chip.mailbox.TW8836_sendCommCmd(Tw88xxCommand::Lcd);
        return 0;
    case 'l':
        ZEL_INFO("lcd open!");
        chip.mailbox.TW8836_sendCommCmd(Tw88xxCommand::Lcd);
        return 0;
    case 'v':
        return showVersion(chip);
    default:
        ZEL_ERROR("The cmd %u is invalid ", static_cast<u8>(letter));
        return 0;
    }
}

int MCUI2C_procRead(ProcOutput out)
{
    out.print("R");
    return 0;
}

// ---- Opening and closing ----

// A board has one controller, which further descriptors share.
int MCUI2C_TW8825Open(const McuInterfaceCfg &cfg)
{
    if (gI2cTW8825Obj)
        return 0;
    auto chip = gI2cTW8825Obj.start(cfg.type == ZEL_MCU_TYPE_TW88XX_ALARM);
    if (!chip->registers.create(cfg.i2c.device))
        return ZEL_FAIL("MCU i2c_TW8825 init failed !");
    if (!chip->mutex.create() || !chip->work.create(callback<MCUI2C_KWorkqueCallBack>(*chip), JOQ_WORK_URGENT))
        return ZEL_FAIL("TW8825 open fail ");

    chip->mailbox.MCUI2C_TW8825SendCmd(Tw88xxCommand::Open);
    MCUI2C_TW8825WriteAlarm(*chip, 0);

    const Gpio gpio(Gpio(cfg.i2c.interruptGpio).pin());
    if (!chip->interruptPin.claimInput(gpio) ||
        !chip->interrupt.attach(gpio, VEM_TRIGGER_RISING, callback<MCUI2C_TW8825Interrupt>(*chip)))
        return -1;
    chip->interrupt.enable();
    ZEL_INFO("I2C_TW8825 Open!");
    return chip.commit();
}

int MCUI2C_TW8825Close()
{
    gI2cTW8825Obj.reset();
    return 0;
}

constexpr McuOps kOps{
    .open = MCUI2C_TW8825Open,
    .close = MCUI2C_TW8825Close,
    .rawRead = onOpenLink<gI2cTW8825Obj, MCUI2C_TW88xxRawRead>,
    .rawWrite = onOpenLink<gI2cTW8825Obj, MCUI2C_TW88xxRawWrite>,
    .upgradeStart = onOpenLink<gI2cTW8825Obj, MCUI2C_TW88xxUpgradeStart>,
    .upgradeEnd = onOpenLink<gI2cTW8825Obj, MCUI2C_TW88xxUpgradeEnd>,
    .procWrite = onOpenLink<gI2cTW8825Obj, MCUI2C_procWrite>,
    .procRead = whileOpen<gI2cTW8825Obj, MCUI2C_procRead>,
    .readAlarm = onOpenLink<gI2cTW8825Obj, MCUI2C_TW88xxReadAlarm>,
    .writeAlarm = onOpenLink<gI2cTW8825Obj, MCUI2C_TW88xxWriteAlarm>,
    .lockOperate = onOpenLink<gI2cTW8825Obj, MCUI2C_TW88xxLockOperate>,
    .ledOperate = MCUI2C_TW88xxledOperate,
    .getMcuVertion = onOpenLink<gI2cTW8825Obj, getVersion>,
};

}  // namespace

void MCUI2C_TW88xxOptSet(McuOps &ops)
{
    ops = kOps;
    ZEL_miscGetCbParams().OpSetlcd = TW8836_setlcd;
}

extern "C" int TW8836_setled(u32, u32 on)
{
    return sendCommand(on != 0 ? Tw88xxCommand::LedOn : Tw88xxCommand::LedOff);
}

extern "C" int ZEL_tw8836Setled(u32 led, u32 on) { return TW8836_setled(led, on); }

}  // namespace zel
