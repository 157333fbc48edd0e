// The board list, and what the board functions share: their writable table, the strap pins and the marker file.
#include "core/boards/board_table.h"
#include "core/hwid/zel_hwid.h"
#include "lib/file.h"
#include "lib/gpio.h"
#include "lib/log.h"

namespace zel {
namespace {

constexpr u16 kOmu = ZEL_PRDT_LINE_OMU;
constexpr u16 kJy = ZEL_PRDT_LINE_JY;
constexpr u16 kQe = ZEL_PRDT_LINE_QE;

constexpr CfgParam gCfgParams[] = {
    {kQe, 0x28, ZEL_cfgInit_Nepto},
    {kJy, 0xA8, ZEL_cfgInit_Hivra},
    {kJy, 0xB9, ZEL_cfgInit_Hivra},
    {kOmu, 0xD6, ZEL_cfgInit_Crovu},
    {kOmu, 0xF4, ZEL_cfgInit_Crovu},
    {kOmu, 0xEA, ZEL_cfgInit_Crovu},
    {kOmu, 0xEB, ZEL_cfgInit_Crovu},
    {kOmu, 0xE5, ZEL_cfgInit_Crovu},
    {kOmu, 0xD7, ZEL_cfgInit_Crovu},
    {kOmu, 0xF5, ZEL_cfgInit_Crovu},
    {kOmu, 0xD8, ZEL_cfgInit_Crovu},
    {kOmu, 0xFA, ZEL_cfgInit_Crovu},
    {kOmu, 0xDB, ZEL_cfgInit_Dufra},
    {kOmu, 0xDC, ZEL_cfgInit_Dufra},
    {kOmu, 0xE0, ZEL_cfgInit_Gorpa},
    {kOmu, 0xF3, ZEL_cfgInit_Gorpa},
    {kOmu, 0xE4, ZEL_cfgInit_Jentu},
    {kOmu, 0xF8, ZEL_cfgInit_Jentu},
    {kOmu, 0xF9, ZEL_cfgInit_Kulva},
    {kOmu, 0xFD, ZEL_cfgInit_Lurma},
    {kOmu, 0xFE, ZEL_cfgInit_Lurma},
    {kOmu, 0x106, ZEL_cfgInit_Crovu},
    {},
};

constexpr const char *kSwitchMarker = "/var/tmp/A1B1SupportSwitch";

// A board function runs once a load, before any module starts, so its copy needs no lock.
constinit ZEL_CfgAllInfo gBoardCopy{};

}  // namespace

std::span<const CfgParam> CFG_getCfgParams() { return gCfgParams; }

BoardTable::BoardTable(const ZEL_CfgAllInfo &compiled) : table_(gBoardCopy) { table_ = compiled; }

std::optional<u32> readConfigPin(u32 pin)
{
    Pin strap;
    if (!strap.claimInput(Gpio(pin))) {
        ZEL_ERROR("get Config Gpio %u failed!", pin);
        return std::nullopt;
    }
    const std::optional<u32> level = strap.level();
    if (!level) {
        ZEL_ERROR("VEM_gpioGetLevel failed!");
        return std::nullopt;
    }
    ZEL_INFO("Config is %d", static_cast<int>(*level));
    return level;
}

int supportSwitch()
{
    File marker;
    return marker.open(kSwitchMarker) ? 0 : -1;
}

void ZEL_cfgCutdown(BoardTable &table)
{
    ZelHwidRecord hwid;
    ZEL_hwidGetHwid(&hwid);
    if (hwid.hasWifi == 0)
        table.remove(ModuleId::Wifi);
    if (hwid.hasSdCard == 0)
        table.remove(ModuleId::SdCard);
}

}  // namespace zel
