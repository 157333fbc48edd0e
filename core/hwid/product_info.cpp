// Reads and changes the product records, for the driver and for other kernel modules.
#include <zel/sensor.h>

#include "core/cfg/zel_cfg.h"
#include "core/hwid/hwid_internal.h"
#include "core/hwid/zel_hwid.h"
#include "lib/log.h"
#include "lib/text.h"

namespace zel {
namespace {

constexpr u8 kDefaultChipByte0 = 1;

// Other modules' pointers may be null.
template <Record T>
int handOut(const T &value, T *to)
{
    if (!to)
        return -1;
    *to = value;
    return 0;
}

// For either kind of sensor record. Its count never exceeds the entries that were loaded: see <zel/sensor.h>.
void storeSensorId(const auto &record, u32 sensorId, u32 sensorInst)
{
    if (sensorInst < record.sensorCount)
        record.pSensors[sensorInst].sensorId = sensorId;
}

}  // namespace

bool isProduct(std::string_view name) { return name == textOf(gHwidObj.hwid.name); }

bool isAnyProduct(std::span<const std::string_view> names)
{
    return std::any_of(names.begin(), names.end(), isProduct);
}

int ZEL_checkProductType(std::string_view name) { return isProduct(name) ? 0 : -1; }

ZEL_PRDT_LINE productLine() { return static_cast<ZEL_PRDT_LINE>(gHwidObj.hwid.productLine); }

int ZEL_getHwidInfo(HwidInfo selector)
{
    const ZelHwidRecord &record = gHwidObj.hwid;
    // clang-format off
    switch (selector) {
    case HwidInfo::VideoChannels: return record.videoChannelNum;
    case HwidInfo::AlarmMode:     return record.alarmMode;
    case HwidInfo::SensorChip:    return record.sensorChip;
    case HwidInfo::ChipValue:     return record.chipValue;
    case HwidInfo::Field8:        return record.field8;
    case HwidInfo::Field6:        return record.field6;
    case HwidInfo::HasSdCard:     return record.hasSdCard;
    case HwidInfo::HasWifi:       return record.hasWifi;
    case HwidInfo::Field15:       return record.field15;
    case HwidInfo::Variant:       return record.variant;
    case HwidInfo::Field16:       return record.field16;
    case HwidInfo::Field17:       return record.field17;
    case HwidInfo::Field18:       return record.field18;
    case HwidInfo::Field1:        return record.field1;
    case HwidInfo::ProductLine:   return record.productLine;
    case HwidInfo::ModelId:       return record.modelId;
    case HwidInfo::Field9:        return record.field9;
    case HwidInfo::Field10:       return record.field10;
    case HwidInfo::ListCount:     return record.listCount;
    case HwidInfo::Field20:       return record.field20;
    case HwidInfo::FirstOfList:   return record.list[0];
    case HwidInfo::AutoStart:     return gHwidObj.appauto;
    case HwidInfo::Keyboard:      return gHwidObj.qv_keyboard;
    }
    // clang-format on
    ZEL_ERROR("Invalid HWID Info Command");
    return -1;
}

u16 ZEL_hwidGetPdtModelId() { return gHwidObj.hwid.modelId; }

int ZEL_hwidGetSensorId(u16 &sensorId)
{
    sensorId = gHwidObj.hwid.sensorChip;
    return 0;
}

int ZEL_hwidSetMasterSlave(u8 masterSlave)
{
    gHwidObj.masterSlave = masterSlave;
    return 0;
}

int ZEL_setChipInfo(ZelChipInfo info)
{
    gHwidObj.chipInfo = info;
    return 0;
}

int ZEL_setFlashInfo(const FlashSetting &setting)
{
    if (setting.flashChnNum > ZEL_MAX_FLASH_CHANNELS) {
        ZEL_ERROR("flashChnNum = %d should less %d", setting.flashChnNum, ZEL_MAX_FLASH_CHANNELS);
        return -1;
    }
    std::copy_n(setting.channels.begin(), setting.flashChnNum, gHwidObj.flashInfo);
    gHwidObj.flashChnNum = setting.flashChnNum;
    return 0;
}

int ZEL_getFlashInfo(FlashInfo &info)
{
    info.flashChnNum = gHwidObj.flashChnNum;
    std::copy_n(gHwidObj.flashInfo, info.flashChnNum, info.channels.begin());
    return 0;
}

// ---- Exported ----

extern "C" const char *ZEL_hwidGetPdtName() { return gHwidObj.hwid.name; }
extern "C" int ZEL_hwidGetPdtInfo(ZelPdtInfo *info) { return handOut(gHwidObj.product, info); }
extern "C" int ZEL_hwidGetHwid(ZelHwidRecord *record) { return handOut(gHwidObj.hwid, record); }
extern "C" int ZEL_hwidGetMasterSlave(u8 *masterSlave) { return handOut(gHwidObj.masterSlave, masterSlave); }

extern "C" int ZEL_getChipInfo(ZelChipInfo *info)
{
    if (!info)
        return -1;
    // The default is stored, not just reported: from now on the whole identity record shows it too.
    if (gHwidObj.chipInfo.byte0 == 0)
        gHwidObj.chipInfo.byte0 = kDefaultChipByte0;
    *info = gHwidObj.chipInfo;
    return 0;
}

extern "C" int ZEL_hwidSetSensorId(u32 sensorId, u32 sensorInst)
{
    // Only a warning: the caller may know sensors that this driver does not.
    if (sensorInst > ZEL_MAX_SENSOR_INST || sensorId > ZEL_MAX_SENSOR_ID)
        ZEL_WARN("Invalide sensorId %x ,sensorInst %x", sensorId, sensorInst);

    gHwidObj.hwid.sensorChip = sensorId;
    gHwidObj.product.sensorId = sensorId;
    gHwidObj.product.sensorInst = sensorInst;

    if (const auto *extended = cfgRecord<ZEL_SenDrvExtInfo>(ModuleId::SensorExt)) {
        storeSensorId(*extended, sensorId, sensorInst);
        return 0;
    }
    ZEL_WARN("Get sensorExt cfg failed!");

    if (const auto *plain = cfgRecord<ZEL_SenDrvInfo>(ModuleId::Sensor))
        storeSensorId(*plain, sensorId, sensorInst);
    else
        ZEL_WARN("Get sensor cfg failed!");
    return 0;
}

}  // namespace zel
