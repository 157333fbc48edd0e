// The smart IR class: /dev/zelSmartIR and its proc file.
#include "optics/smartir/zel_smartIr.h"

#include "core/cfg/zel_cfg.h"
#include "core/proc_root.h"
#include "lib/char_device.h"
#include "lib/chip_registry.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "optics/smartir/ir_lights.h"

namespace zel {
namespace {

constexpr CopyErrors kCopyErrors{"Copy data from user failed !", "JOQ_memCopyToUser failed !"};
constexpr u32 kProcHertz = 50000;

struct SmartIrModule {
    std::span<const ZEL_SmartIrCfg> entries;
    IrLights lights;
    std::atomic<bool> bypass = false;  // leaves the lamps to the proc file
    CharDevice device;
    AnnouncedProcFile proc;
};

constinit ChipRegistry<SmartIrOps, ZEL_SMARTIR_TYPE_COUNT> gSmartIrDrivers;
constinit ModuleState<SmartIrModule> gSmartIrModule;

bool isLampType(u32 type)
{
    return type == ZEL_SMARTIR_SOC_PWM || type == ZEL_SMARTIR_DAC || type == ZEL_SMARTIR_OTHER;
}

// ---- The device ----

int setCommand(const SmartIrParam &request)
{
    if (!gSmartIrModule->bypass)
        return gSmartIrModule->lights.SmartIR_set(request);
    ZEL_WARN_AT("SmartIR_ioctl", "SmartIR_ioctl ZEL_SMARTIR_SET_PWM bypassed!");
    return 0;
}

int stateCommand(SmartIrStateInfo &info)
{
    for (const ZEL_SmartIrCfg &light : gSmartIrModule->entries) {
        const u32 index = info.lightCount++;
        info.ledTypes[index] = light.ledType;
        info.external = light.external;
        info.feature = light.feature;
        info.flaggedMask |= light.flagged << index;
    }
    return 0;
}

int lambencyCommand(u32 mode)
{
    gSmartIrModule->lights.setLambency(mode == 1);
    ZEL_INFO("%s", mode == 1 ? "SmartIR_ioctl enable Lambency!" : "SmartIR_ioctl disable Lambency!");
    return 0;
}

int SmartIR_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    switch (command) {
    case ZEL_SMARTIR_SET_PWM:
        return arg.in<SmartIrParam>(setCommand);
    case ZEL_SMARTIR_GET_STATE:
        return arg.out<SmartIrStateInfo>(stateCommand);
    case ZEL_SMARTIR_SET_LAMBENCY:
        return arg.in<u32>(lambencyCommand);
    default:
        ZEL_ERROR("The cmd %u is invalid", command);
        return 0;
    }
}

constexpr DeviceOps kDeviceOps{
    .open = [](DeviceFile) { return gSmartIrModule->lights.SmartIR_open(); },
    .release = [](DeviceFile) { return gSmartIrModule->lights.SmartIR_release(); },
    .ioctl = SmartIR_ioctl,
};

// ---- The proc file ----

using Duties = std::array<u32, ZEL_SMARTIR_MAX_LIGHTS>;

// At least one; those that are not given are 0.
std::optional<Duties> parseDuties(CommandLine line)
{
    Duties duties{};
    for (u32 i = 0; i < duties.size(); ++i) {
        const std::optional<u32> duty = line.number(10);
        if (!duty && i == 0)
            return std::nullopt;
        duties[i] = duty.value_or(0);
        if (!duty || line.letter() != ',')
            break;
    }
    return duties;
}

// The open keeps the lamps lit, until a "c" undoes it.
int dutiesCommand(CommandLine line)
{
    IrLights &lights = gSmartIrModule->lights;
    const bool opened = lights.SmartIR_open() == 0;
    const std::optional<Duties> parsed = parseDuties(line);
    if (!parsed) {
        ZEL_ERROR("input data to pDataBuf error !!");
        if (opened)
            lights.SmartIR_release();
        return -1;
    }

    const Duties &duty = *parsed;
    ZEL_INFO("SmartIR_procWrite %u,%u,%u,%u,%u,%u", duty[0], duty[1], duty[2], duty[3], duty[4], duty[5]);
    u8 index = 0;
    for (const ZEL_SmartIrCfg &light : gSmartIrModule->entries) {
        ZEL_INFO("ledType = %d", light.ledType);
        lights.SmartIR_set({kProcHertz, duty[index], index, static_cast<u8>(light.ledType)});
        ++index;
    }
    return 0;
}

int SmartIR_procWrite(CommandLine line)
{
    const bool on = !tail(line.text(), 2).starts_with('0');
    switch (line.letter()) {
    case 'b':
        gSmartIrModule->bypass = on;
        ZEL_INFO("%s", on ? "2A Bypass Enable!" : "2A Bypass disable!");
        return 0;
    case 'c':
        ZEL_INFO("close!");
        gSmartIrModule->lights.SmartIR_release();
        return 0;
    case 'd':
        return dutiesCommand(line);
    case 'l':
        gSmartIrModule->lights.setLambency(on);
        ZEL_INFO("%s", on ? "Lambency Enable!" : "Lambency disable!");
        return 0;
    default:
        ZEL_ERROR("command error!!");
        return 0;
    }
}

constexpr ProcOps kProcOps{.write = SmartIR_procWrite};

}  // namespace

int ZEL_smartIrRegister(u32 type, const SmartIrOps &ops)
{
    return isLampType(type) && gSmartIrDrivers.add(type, &ops) ? 0 : ZEL_FAIL("smartIrType %u invaild !", type);
}

int ZEL_smartIrInit()
{
    if (!cfgPresent(ModuleId::SmartIr)) {
        ZEL_WARN("Get smartIr cfg failed!");
        return 0;
    }

    auto ir = gSmartIrModule.start();
    ir->entries = untilEndMark(atMost(cfgEntries<const ZEL_SmartIrCfg>(ModuleId::SmartIr), ZEL_SMARTIR_MAX_LIGHTS),
                               [](const ZEL_SmartIrCfg &entry) { return !isLampType(entry.type); });
    for (const ZEL_SmartIrCfg &entry : ir->entries)
        ir->lights.add(entry, gSmartIrDrivers.find(entry.type));
    ZEL_INFO("smartIr light count:%d", ir->entries.size());

    if (!ir->lights.createLocks())
        return ZEL_FAIL("Create smartIr spinlock failed !");
    if (!ir->device.create("zelSmartIR", kDeviceOps))
        return ZEL_FAIL("Create cdev failed !");
    ir->proc.add(ZEL_drvGetProcHandle(), "zelSmartIR", kProcOps);
    return ir.commit();
}

int ZEL_smartIrDeinit()
{
    gSmartIrModule.reset();
    return 0;
}

}  // namespace zel
