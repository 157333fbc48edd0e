// /dev/zelFinger: messages to and from the fingerprint module, by way of the access-control microcontroller.
#include "mcu/finger/zel_finger.h"

#include <zel/finger.h>

#include "core/cfg/zel_cfg.h"
#include "core/hwid/zel_hwid.h"
#include "core/proc_root.h"
#include "lib/counted_opens.h"
#include "lib/gpio.h"
#include "lib/hex_text.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "mcu/class/zel_mcu.h"
#include "mcu/qe/data_pack.h"

namespace zel {
namespace {

constexpr u32 kPowerOffMs = 1000;
constexpr u32 kShortPowerOffMs = 50;
constexpr u32 kPowerUpMs = 1000;
constexpr u32 kMaxMessage = 256;
constexpr u32 kShownBytes = 42;

constexpr CopyErrors kCopyErrors{"Copy data from user failed !", "Copy data to user failed !"};

struct FingerModule {
    const ZEL_FingerCfg &cfg;
    Mutex mutex;  // before the microcontroller class's; guards the next two
    OpenCount opens;
    std::array<u8, kMaxMessage> message;
    std::atomic<bool> sendDebug;
    CharDevice device;
    AnnouncedProcFile proc;
};

constinit ModuleState<FingerModule> gFingerModule;

bool isBehindMcu(const ZEL_FingerCfg &cfg) { return cfg.interface == ZEL_FINGER_INTERFACE_MCU; }

// The pin is not claimed, since another module may own it.
int powerCycle()
{
    const Gpio power(gFingerModule->cfg.powerGpio);
    ZEL_INFO("Finger reset powerGpio %d ", power.word());
    if (!power.present())
        return -1;
    power.setDirection(VEM_GPIO_OUTPUT);
    power.pulse(0, isAnyProduct({"Vastum6T-TRK", "Vastum3T-TRK"}) ? kShortPowerOffMs : kPowerOffMs);
    JOQ_msleep(kPowerUpMs);
    return 0;
}

void Finger_TxShow(Bytes frame) { ZEL_INFO("Finger tx: %s.", HexText<kShownBytes>(frame).text()); }

int writeFrame(const McuIoctlRequest &request)
{
    if (request.len > ZEL_FINGER_MAX_WRITE)
        return ZEL_FAIL("You Can not write size large than %u!", ZEL_FINGER_MAX_WRITE);
    const MutableBytes payload = std::span(gFingerModule->message).first(request.len);
    if (!UserPtr(request.buf).readBytes(payload))
        return ZEL_FAIL("JOQ_memCopyFromUser is Fail!");

    McuDataPack pack(PackType::Finger, payload);
    const MutableBytes frame = pack.bytes();
    if (gFingerModule->sendDebug)
        Finger_TxShow(frame);
    const int written = MCU_FingerWrite(request.type, request.index, frame.data(), frame.size());
    return std::cmp_equal(written, frame.size()) ? static_cast<int>(request.len) : -1;
}

int readMessage(const IoctlArg &arg, const McuIoctlRequest &request)
{
    const MutableBytes buffer = atMost(gFingerModule->message, request.len);
    const int count = MCU_FingerRead(request.type, request.index, buffer.data(), buffer.size());
    if (count <= 0)
        return -1;
    return arg.at(request.buf).writeBytes(buffer.first(count)) && arg.reply(request) == 0 ? count : -1;
}

int Finger_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    const ZEL_FingerCfg &cfg = gFingerModule->cfg;
    const Lock lock(gFingerModule->mutex);
    switch (command) {
    case ZEL_FINGER_GET_CFG:
        return arg.reply(ZEL_FingerCfg{cfg.applicationWord0, cfg.interface, cfg.applicationWord1});
    case ZEL_FINGER_WRITE:
        return isBehindMcu(cfg) ? arg.in<McuIoctlRequest>(writeFrame) : -1;
    case ZEL_FINGER_READ:
        return isBehindMcu(cfg) ? arg.in<McuIoctlRequest>([&](auto &request) { return readMessage(arg, request); })
                                : -1;
    case ZEL_FINGER_POWER_CYCLE:
        return powerCycle();
    default:
        return ZEL_FAIL("The cmd %u is invalid ", command);
    }
}

int Finger_procRead(ProcOutput)
{
    ZEL_INFO("Finger mcu tx debug is %u.", gFingerModule->sendDebug.load());
    return 0;
}

int Finger_procWrite(CommandLine line)
{
    switch (line.option()) {
    case 'c':
        gFingerModule->sendDebug = false;
        ZEL_INFO("Finger mcu tx debug is off.");
        break;
    case 'o':
        gFingerModule->sendDebug = true;
        ZEL_INFO("Finger mcu tx debug is on.");
        break;
    default:
        ZEL_INFO("**********Finger cmd************");
        ZEL_INFO("| -h : for help                |");
        ZEL_INFO("| -o : for open send debug     |");
        ZEL_INFO("| -c : for close send debug    |");
        ZEL_INFO("********************************");
    }
    return 0;
}

constexpr DeviceOps gFingerCdevOps{
    .open = countOpen<gFingerModule>,
    .release = countRelease<gFingerModule>,
    .ioctl = Finger_ioctl,
};
constexpr ProcOps gFingerProcOps{.read = Finger_procRead, .write = Finger_procWrite};

}  // namespace

int ZEL_fingerInit()
{
    const auto *cfg = cfgRecord<ZEL_FingerCfg>(ModuleId::Finger);
    if (!cfg) {
        ZEL_WARN("Get finger cfg failed!");
        return 0;
    }
    if (isBehindMcu(*cfg) && ZEL_mcuGetCfg().value_or(McuDescriptors{}).empty()) {
        ZEL_WARN("finger interface is mcu, but get mcu cfg failed!");
        return -1;
    }

    auto finger = gFingerModule.start(*cfg);
    if (!finger->mutex.create())
        return ZEL_FAIL("Create finger mutex failed !");
    if (!finger->device.create("zelFinger", gFingerCdevOps))
        return ZEL_FAIL("Create FINGER dev failed !");
    if (!finger->proc.add(ZEL_drvGetProcHandle(), "zelFinger", gFingerProcOps))
        ZEL_WARN("Create FINGER proc failed!");

    const Lock lock(finger->mutex);
    if (powerCycle() != 0)
        ZEL_WARN("Reset FINGER power failed!");
    ZEL_INFO("finger module init ok.");
    return finger.commit();
}

int ZEL_fingerDeinit()
{
    gFingerModule.reset();
    return 0;
}

}  // namespace zel
