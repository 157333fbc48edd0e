// The radiometry class: opens the first thermal array that answers and offers it as /dev/zelRadioMetryModule.
#include "optics/radiometry/zel_radioMetryModule.h"

#include "core/cfg/zel_cfg.h"
#include "lib/chip_registry.h"
#include "lib/counted_opens.h"
#include "lib/list.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr CopyErrors kCopyErrors{"Copy failed !", "copy data to user Failed!"};

// Where the search ended.
struct Choice : Immovable {
    ~Choice()
    {
        if (ops)
            ops->close();
    }

    const ZEL_RadioCfg *entry = nullptr;       // the one that opened, or else the record's first
    const RadioMetryModuleOps *ops = nullptr;  // of the last entry looked at, if its type has a driver
};

struct RadioMetryModule {
    Choice choice;
    Mutex mutex;  // guards the open count, and is held through every command
    OpenCount opens;
    CharDevice device;
};

constinit ChipRegistry<RadioMetryModuleOps, ZEL_RADIO_TYPE_COUNT> gRadioMetryChips;
constinit ModuleState<RadioMetryModule> gRadioMetryModuleObj;

// An entry that no driver can serve ends the search without failure: applications may only want to see the record.
int search(std::span<const ZEL_RadioCfg> record, Choice &choice, Site site = {})
{
    choice.entry = record.data();
    const auto entries = untilEndMark(record, [](const auto &entry) { return entry.moduleType == ZEL_RADIO_END; });
    for (const ZEL_RadioCfg &entry : entries) {
        choice.ops = gRadioMetryChips.find(entry.moduleType);
        if (!choice.ops || entry.intfType != ZEL_RADIO_INTF_I2C) {
            ZEL_INFO("this Module type not register only get cfg!");
            return 0;
        }
        if (choice.ops->open(entry) == 0) {
            choice.entry = &entry;
            ZEL_INFO("Radiometrey Module register scuessed moduleType:%d", entry.moduleType);
            return 0;
        }
    }
    return entries.empty() ? 0 : ZEL_FAIL_AT(site, "radioMetry Module open fail !");
}

template <class Request>
using Slot = int (*RadioMetryModuleOps::*)(const Request &);

template <class Request>
int callChip(const IoctlArg &arg, Slot<Request> slot, const char *error = nullptr, Site site = {})
{
    const RadioMetryModuleOps *ops = gRadioMetryModuleObj->choice.ops;
    Request request{};
    if (!arg.read(request) || !ops || !(ops->*slot))
        return -1;
    const int result = (ops->*slot)(request);
    if (result != 0 && error)
        ZEL_ERROR_AT(site, "%s", error);
    return result;
}

int RadioMetryModule_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    const Lock lock(gRadioMetryModuleObj->mutex);
    switch (command) {
    case ZEL_RADIO_GET_CFG:
        return arg.reply(*gRadioMetryModuleObj->choice.entry);
    case ZEL_RADIO_READ_RAW:
        return callChip(arg, &RadioMetryModuleOps::readRaw, "RawRead failed !");
    case ZEL_RADIO_READ_FRAME:
        return callChip(arg, &RadioMetryModuleOps::readFrameData, "ReadFrameData failed !");
    case ZEL_RADIO_WRITE_RAW:
        return callChip(arg, &RadioMetryModuleOps::writeRaw);
    case ZEL_RADIO_READ_EEPROM:
        return callChip(arg, &RadioMetryModuleOps::readEepromData, "ReadEeromData failed !");
    default:
        return ZEL_FAIL("The cmd %u is invalid ", command);
    }
}

constexpr DeviceOps gRadioMetryModuleCdevOps{
    .open = countOpen<gRadioMetryModuleObj>,
    .release = countRelease<gRadioMetryModuleObj>,
    .ioctl = RadioMetryModule_ioctl,
};

}  // namespace

int ZEL_radioMetryModuleRegister(u32 moduleType, const RadioMetryModuleOps &ops)
{
    return gRadioMetryChips.add(moduleType, &ops) ? 0 : ZEL_FAIL("radioMetryModuleType %u too large !", moduleType);
}

int ZEL_radioMetryModuleInit()
{
    if (!cfgPresent(ModuleId::Radiometry)) {
        ZEL_WARN("Get radioMetryModule cfg failed !");
        return -1;
    }
    const auto record = cfgEntries<const ZEL_RadioCfg>(ModuleId::Radiometry);
    if (record.empty()) {
        ZEL_WARN("No radioMetryModule  !");
        return -1;
    }

    auto radiometry = gRadioMetryModuleObj.start();
    if (search(record, radiometry->choice) != 0)
        return -1;
    if (!radiometry->mutex.create())
        return ZEL_FAIL("Create mutex failed !");
    if (!radiometry->device.create("zelRadioMetryModule", gRadioMetryModuleCdevOps))
        return ZEL_FAIL("Create cdev failed !");
    return radiometry.commit();
}

int ZEL_radioMetryModuleExit()
{
    gRadioMetryModuleObj.reset();
    return 0;
}

}  // namespace zel
