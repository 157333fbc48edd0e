// Product identification, as the rest of the driver sees it. <zel/hwid.h> has the records and the exported calls.
//
// Everything but Init and Deinit may be called in any context and takes no lock. Until a product is identified, and
// when it cannot be, its name is empty and every field is 0.
#pragma once

#include <zel/hwid.h>

#include <initializer_list>
#include <string_view>

#include "lib/types.h"

namespace zel {

int ZEL_hwidInit();  // after the boot parameters, before the configuration store
int ZEL_hwidDeinit();

// ---- Which product this is. Names are compared whole, and case counts. ----

int ZEL_checkProductType(std::string_view name);  // 0 for this product's name, else -1

[[nodiscard]] bool isProduct(std::string_view name);
[[nodiscard]] bool isAnyProduct(std::span<const std::string_view> names);

[[nodiscard]] inline bool isAnyProduct(std::initializer_list<std::string_view> names)
{
    return isAnyProduct(std::span(names.begin(), names.size()));
}

[[nodiscard]] ZEL_PRDT_LINE productLine();

// ---- Single values ----

enum class ZEL_HWID_INFO_CMD : u32 {
    VideoChannels = 1,
    AlarmMode = 3,
    SensorChip = 4,
    ChipValue = 5,
    Field8 = 6,
    Field6 = 8,
    HasSdCard = 9,
    HasWifi = 11,
    Field15 = 12,
    Variant = 13,
    Field16 = 14,
    Field17 = 15,
    Field18 = 16,
    Field1 = 18,
    ProductLine = 19,
    ModelId = 20,
    Field9 = 21,
    Field10 = 22,
    ListCount = 23,
    Field20 = 24,
    FirstOfList = 25,
    AutoStart = 26,
    Keyboard = 27,
};
using HwidInfo = ZEL_HWID_INFO_CMD;

int ZEL_getHwidInfo(HwidInfo selector);  // 0 to 65535, or -1 for a selector without a name
u16 ZEL_hwidGetPdtModelId();
int ZEL_hwidGetSensorId(u16 &sensorId);

// ---- Values that are only kept for others. Each call returns 0 unless it says otherwise. ----

struct FlashSetting {
    u8 flashChnNum;
    std::array<u8, 15> channels;
};

struct FlashInfo {
    u8 flashChnNum;
    std::array<u8, ZEL_MAX_FLASH_CHANNELS> channels;
};

int ZEL_hwidSetMasterSlave(u8 masterSlave);
int ZEL_setChipInfo(ZelChipInfo info);
int ZEL_setFlashInfo(const FlashSetting &setting);  // -1, and nothing changes, for too many channels
int ZEL_getFlashInfo(FlashInfo &info);              // leaves the bytes past the last channel as they are

}  // namespace zel
