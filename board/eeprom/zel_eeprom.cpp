// The EEPROM class: a device for each chip that the record lists.
#include "board/eeprom/zel_eeprom.h"

#include <cstdio>

#include "core/cfg/zel_cfg.h"
#include "lib/char_device.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/open_count.h"
#include "lib/pieces.h"

namespace zel {
namespace {

constexpr std::array<const EepromOps *, ZEL_EEPROM_TYPE_COUNT> kChips{&kCat24c256Ops, &kGt25c64Ops};

constexpr u32 kAddressCount = 1 << (8 * kEepromAddressBytes);

constexpr CopyErrors kRequestErrors{"Fail to copy data from user!", "Fail to copy data to user!"};
constexpr CopyErrors kDataErrors{"Copy data from user failed !", "Fail to copy data to user!"};

struct Slot {
    EepromChip eeprom;
    OpenCount opens;
    CharDevice device;
};
constinit ModuleState<std::array<Slot, ZEL_MAX_EEPROMS>> gEEPROMModuleObj;

// ---- The devices ----

int runRequest(const EepromChip &eeprom, decltype(EepromOps::read) operation, const IoctlArg &arg, Site site = {})
{
    EepromRwParam request;
    if (!arg.read(request))
        return -1;
    if (request.offset >= eeprom.capacity)
        return ZEL_FAIL_AT(site, "Fail: Data len(%d) Exceeds capacity len(%d)", request.offset, eeprom.capacity);
    if (request.length == 0)
        return 0;
    if (!eeprom.holds(request.offset, request.length, site))
        return -1;

    const Lock lock(eeprom.mutex);
    return operation(eeprom, request.offset, request.length, IoctlArg(UserPtr(request.buffer), kDataErrors, site));
}

int EEPROM_ioctl(DeviceFile file, u32 command, UserPtr argument)
{
    const EepromChip &eeprom = file.userData<Slot>().eeprom;
    const IoctlArg arg(argument, kRequestErrors);
    switch (command) {
    case ZEL_EEPROM_WRITE:
        return runRequest(eeprom, eeprom.ops->write, arg);
    case ZEL_EEPROM_READ:
        return runRequest(eeprom, eeprom.ops->read, arg);
    case ZEL_EEPROM_GET_INFO:
        return arg.reply(EepromInfo{eeprom.eepromId, eeprom.pageSize, eeprom.pageCount,
                                    eeprom.capacity / eeprom.ops->bytesPerReportedUnit});
    default:
        ZEL_ERROR("command(%d) is not supported in eeprom!", command);
        return 0;  // applications may rely on it
    }
}

int EEPROM_open(DeviceFile file)
{
    Slot &slot = file.userData<Slot>();
    const Lock lock(slot.eeprom.mutex);
    slot.opens.open();
    return 0;
}

int EEPROM_release(DeviceFile file)
{
    Slot &slot = file.userData<Slot>();
    const Lock lock(slot.eeprom.mutex);
    slot.opens.release();
    return 0;
}

constexpr DeviceOps kDeviceOps{.open = EEPROM_open, .release = EEPROM_release, .ioctl = EEPROM_ioctl};

// ---- Start ----

int ZEL_eepromRegister(u32 eepromId, EepromChip &eeprom)
{
    ZEL_INFO("ZEL_eepromRegister: eepromId = %d", eepromId);
    if (eepromId >= kChips.size())
        return ZEL_FAIL("No suitable eeprom device, eepromId=%d", eepromId);
    eeprom.eepromId = eepromId;
    eeprom.ops = kChips[eepromId];
    ZEL_INFO("EEPROM device is %s", eeprom.ops->name);
    return 0;
}

int startSlot(Slot &slot, const ZEL_EepromCfg &cfg, u32 index, Site site = {})
{
    if (ZEL_eepromRegister(cfg.eepromId, slot.eeprom) != 0)
        return ZEL_FAIL_AT(site, "Fail to register eeprom configure!");
    if (slot.eeprom.ops->init(cfg, slot.eeprom) != 0)
        return ZEL_FAIL_AT(site, "Fail to init eeprom module!");

    std::array<char, 32> numberedName;
    snprintf(numberedName.data(), numberedName.size(), "zelEEPROM%d", index);
    if (!slot.device.create(index == 0 ? "zelEEPROM" : numberedName.data(), kDeviceOps, &slot))
        return ZEL_FAIL_AT(site, "Fail to create Cdev!");
    return 0;
}

}  // namespace

bool EepromChip::setGeometry(const ZEL_EepromCfg &cfg)
{
    pageSize = cfg.pageSize;
    pageCount = cfg.pageCount;
    return pageSize <= kAddressCount && !__builtin_mul_overflow(pageSize, pageCount, &capacity) && capacity != 0;
}

bool EepromChip::holds(u32 offset, u32 length, Site site) const
{
    // Pages that a record lists beyond the last address would wrap onto the first ones.
    const u32 reach = std::min(pageCount, kAddressCount / ops->addressesPerPage) * pageSize;
    if (liesWithin(offset, length, reach))
        return true;
    ZEL_ERROR_AT(site, "Data len(%d) exceeds eeprom capacity len(%d)", length, reach);
    return false;
}

u32 EepromChip::addressOf(u32 offset) const
{
    return offset / pageSize * ops->addressesPerPage + offset % pageSize % ops->addressesPerPage;
}

bool EepromChip::allocateFrame(Buffer<> &frame, u32 headerLength, Site site) const
{
    if (!frame.allocate(headerLength + pageSize))
        ZEL_ERROR_AT(site, "JOQ_memCalloc with size %d error", headerLength + pageSize);
    return static_cast<bool>(frame);
}

int EepromChip::release(Site site)
{
    const bool busReleased = i2c.release() && spi.release();
    if (!busReleased)
        ZEL_ERROR_AT(site, "Fail to delete i2cDevice!");
    return mutex.release() && busReleased ? 0 : ZEL_FAIL_AT(site, "Fail to delete mutexLock!");
}

int ZEL_eepromInit()
{
    if (!cfgPresent(ModuleId::Eeprom)) {
        ZEL_WARN("Get eeprom cfg failed !");
        return 0;
    }
    const auto entries = atMost(cfgEntries<ZEL_EepromCfg>(ModuleId::Eeprom), ZEL_MAX_EEPROMS);
    if (entries.empty()) {
        ZEL_WARN("Fail to get eeprom configure size!");
        return 0;
    }
    ZEL_INFO("eeprom Num = %d", entries.size());

    gEEPROMModuleObj.start().commit();  // the chips before one that fails stay
    for (u32 i = 0; i < entries.size(); ++i) {
        if (startSlot((*gEEPROMModuleObj)[i], entries[i], i) != 0)
            return -1;
    }
    ZEL_INFO("ZEL_EEPROM init successfully!");
    return 0;
}

int ZEL_eepromExit()
{
    if (!gEEPROMModuleObj || !gEEPROMModuleObj->front().eeprom.ops) {
        gEEPROMModuleObj.reset();
        return ZEL_FAIL("No func to exceute Deinit!");
    }

    for (Slot &slot : *gEEPROMModuleObj)
        slot.device.release();
    int result = 0;
    for (Slot &slot : *gEEPROMModuleObj) {
        if (slot.eeprom.ops && slot.eeprom.ops->exit(slot.eeprom) != 0)
            result = ZEL_FAIL("Fail to deinit eeprom module!");
    }
    gEEPROMModuleObj.reset();
    return result;
}

}  // namespace zel
