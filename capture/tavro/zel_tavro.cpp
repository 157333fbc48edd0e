// The analog HD video link: its start and stop, register access, and /dev/zelTavro.
#include "capture/tavro/zel_tavro.h"

#include "capture/tavro/tavro.h"
#include "core/cfg/zel_cfg.h"
#include "core/proc_root.h"

namespace zel {
namespace tavro {

constinit ModuleState<State> gTavroModule;

std::optional<u8> Tavro_read(u8 reg)
{
    const std::optional<u8> value = gTavroModule->regs.read8(reg);
    if (!value)
        ZEL_ERROR("Fail to read 0x%x", reg);
    return value;
}

bool Tavro_write(u8 reg, u8 value)
{
    const bool written = gTavroModule->regs.write8(reg, value);
    if (!written)
        ZEL_ERROR(" Tavro Fail to write register %d!", reg);
    return written;
}

namespace {

constexpr u8 kRegAudio = 0x10;
constexpr u8 kRegAudioAccess = 0xFA;
constexpr u8 kAudioOn = 0x80;
constexpr u8 kAudioAccessOpen = 0x01;

constexpr u32 kFailedReadPauseMs = 10;

constexpr CopyErrors kCopyErrors{"Copy data from user failed !", "Copy data to user failed !"};

// It never fails: applications send it to boards without the chip too.
int Tavro_setAudioEnable(const TavroAudioReq &request)
{
    const Lock lock(gTavroModule->mutex);
    Tavro_write(kRegAudioAccess, kAudioAccessOpen);
    Tavro_write(kRegAudio, kAudioOn);
    Tavro_write(kRegAudioAccess, request.value);
    return 0;
}

// An absent pin leaves the field as it is.
bool readPin(const Gpio &pin, u8 &field)
{
    const std::optional<u32> level = pin.present() ? pin.level() : field;
    field = level.value_or(0);
    return level.has_value();
}

u8 readVideoMode()
{
    if (const std::optional<u8> mode = Tavro_read(kRegMode))
        return *mode;
    ZEL_WARN("get videoMode fail !");
    JOQ_msleep(kFailedReadPauseMs);
    return ZEL_TAVRO_MODE_NTSC;
}

int Tavro_getState(TavroStateRec &state)
{
    const State &link = *gTavroModule;
    const Lock lock(link.mutex);
    state.boardStateByte = link.cfg.boardStateByte;
    if (link.cfg.chipType >= ZEL_TAVRO_CHIP_TRANSMITTER_2 && link.cfg.chipType <= ZEL_TAVRO_CHIP_GM7122) {
        state.chipType = link.cfg.chipType;
        return 0;
    }

    if (!readPin(link.pins.voutSwitch, state.voutSwitch))
        return ZEL_FAIL("get Vout gpio state failed!");
    state.lightSensor = ZEL_TAVRO_NO_LIGHT_SENSOR;
    if (!readPin(link.pins.lightSensor, state.lightSensor))
        return ZEL_FAIL("get lightSenstate gpio state failed!");
    if (link.mode == ZEL_TAVRO_MODE_OFF) {
        state.videoMode = ZEL_TAVRO_MODE_OFF;
        return 0;
    }
    if (!readPin(link.pins.adapt, state.adapt))
        return ZEL_FAIL("get adapt gpio state failed!");
    state.videoMode = readVideoMode();
    return 0;
}

// After a failure the caller still gets what was found until then.
int stateCommand(const IoctlArg &arg)
{
    TavroStateRec state{};
    const int result = Tavro_getState(state);
    return arg.reply(state) == 0 ? result : -1;
}

int Tavro_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    switch (command) {
    case ZEL_TAVRO_READ:
        return arg.in<TavroChanReq>([&](auto &request) { return Tavro_485Read(arg, request); });
    case ZEL_TAVRO_WRITE:
        return arg.in<TavroChanReq>([&](const auto &request) { return Tavro_485Write(arg, request); });
    case ZEL_TAVRO_SET_MODE:
        return arg.in<TavroModeReq>([](const auto &request) { return Tavro_setVideoMode(request.mode); });
    case ZEL_TAVRO_GET_STATE:
        return stateCommand(arg);
    case ZEL_TAVRO_ENABLE_AUDIO:
        return arg.in<TavroAudioReq>(Tavro_setAudioEnable);
    case ZEL_TAVRO_RESET:
        return Tavro_reset();
    default:
        return ZEL_FAIL("The cmd %u is invalid ", command);
    }
}

constexpr DeviceOps gTavroCdevOps{.open = Tavro_open, .release = Tavro_release, .ioctl = Tavro_ioctl};

// The I2C device and the proc file, or neither. The pins work without them.
void Tavro_procInit(State &link)
{
    if (link.cfg.i2cBus == ZEL_TAVRO_NO_BUS)
        ZEL_INFO("TAVRO I2C is not supportd");
    else if (link.regs.create(link.cfg.i2cBus, link.cfg.i2cAddr))
        ZEL_INFO("Tavro I2c dev Create ok!");
    else
        return ZEL_ERROR("Fail to init I2C%d Device%d", link.cfg.i2cBus, link.cfg.i2cAddr);

    if (link.proc.add(ZEL_drvGetProcHandle(), "zelTavro", kProcOps))
        return ZEL_INFO("TAVRO proc Add JOQ_kProcAddFile ok!");
    ZEL_ERROR("JOQ_kProcAddFile error");
    link.regs.release();
}

constexpr bool startsWithAudio(u32 chipType)
{
    return chipType == 0 || chipType == ZEL_TAVRO_CHIP_MS7024 || chipType > ZEL_TAVRO_CHIP_GM7122;
}

}  // namespace
}  // namespace tavro

using namespace tavro;

int ZEL_tavroInit()
{
    const auto *cfg = cfgRecord<ZEL_TavroCfg>(ModuleId::Tavro);
    if (!cfg) {
        ZEL_WARN("Get tavro cfg failed!");
        return 0;
    }

    auto link = gTavroModule.start(*cfg);
    if (!link->mutex.create() || !link->channel.opening.create())
        return ZEL_FAIL("Create Tavro mutex failed !");
    if (startPins() != 0)
        return -1;
    if (cfg->chipType != ZEL_TAVRO_CHIP_NONE)
        Tavro_procInit(*link);
    if (startsWithAudio(cfg->chipType))
        Tavro_setAudioEnable({.value = kAudioAccessOpen});
    if (!link->device.create("zelTavro", gTavroCdevOps))
        return ZEL_FAIL("Create Tavro dev failed !");
    ZEL_INFO("Tavro init ok !");
    return link.commit();
}

int ZEL_tavroDeinit()
{
    if (!gTavroModule)
        return 0;

    // First what could enable the interrupt, then the interrupt, and only then what it posts to.
    State &link = *gTavroModule;
    link.device.release();
    link.proc.release();
    link.interrupt.disable();
    if (!link.interrupt.release())
        ZEL_ERROR(" Tavro UnregInt failed!");
    link.channel.thread.release();
    if (!link.channel.arrival.release())
        ZEL_ERROR(" Tavro JOQ_kWaitDelete failed!");
    if (!link.channel.interrupts.release())
        ZEL_ERROR(" Tavro JOQ_semDelete failed!");

    releasePins();
    if (link.regs) {
        if (link.regs.release())
            ZEL_INFO(" Tavro i2c DevDelete ok!");
        else
            ZEL_ERROR(" Tavro i2c DevDelete failed!");
    }
    gTavroModule.reset();
    return 0;
}

}  // namespace zel
