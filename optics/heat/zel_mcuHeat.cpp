// A heater that the microcontroller switches, and whose temperature it measures.
#include <zel/mcu.h>

#include <atomic>

#include "lib/log.h"
#include "mcu/class/zel_mcu.h"
#include "optics/heat/zel_heat.h"

namespace zel {
namespace {

constexpr s32 kByHandUpperTemp = 60;
constexpr s32 kByHandFloorTemp = 0;

struct McuHeater {
    ~McuHeater();

    std::atomic<s32> upperTemp;
    std::atomic<s32> floorTemp;
    u32 channel;
    std::atomic<u32> isOpenHeat{0};
};

TempValue measure(const McuHeater &heater)
{
    TempValue value{.degrees = ZEL_TEMP_INVALID, .portId = heater.channel};
    MCU_readTemp(&value);
    return value;
}

// The record's channel is a word, of which the microcontroller takes the low byte.
u32 channelByte(const McuHeater &heater) { return heater.channel & 0xFF; }

// Nothing regulates the heater once it is deleted, so it must not stay on.
McuHeater::~McuHeater()
{
    if (MCU_heaterClose(channelByte(*this)) != 0)
        ZEL_ERROR("MCU_heaterClose!");
}

bool turn(McuHeater &heater, bool on)
{
    if ((on ? MCU_heaterOpen(channelByte(heater)) : MCU_heaterClose(channelByte(heater))) != 0)
        return false;
    heater.isOpenHeat = on ? 1 : 0;
    return true;
}

int MCU_heatCreate(DriverState &state, const ZEL_HeatCfg &record)
{
    if (!state.create<McuHeater>(record.upperTemp, record.floorTemp, record.mcuChannel))
        return ZEL_FAIL("mem alloc failed!");
    return 0;
}

int MCU_heatRunThr(McuHeater &heater)
{
    const s32 degrees = measure(heater).degrees;
    if (degrees == ZEL_TEMP_INVALID) {
        ZEL_WARN("MCU_readTemp failed!");
        return -1;
    }
    if (degrees <= heater.floorTemp) {
        if (!turn(heater, true))
            ZEL_ERROR("MCU_heaterOpen failed!");
    } else if (degrees >= heater.upperTemp && !turn(heater, false)) {
        ZEL_ERROR("MCU_heaterClose!");
    }
    return 0;
}

int MCU_heatSet(McuHeater &heater, u32 value)
{
    if (turn(heater, value != 0))
        return 0;
    if (value != 0)
        ZEL_INFO("MCU_heaterOpen!");
    else
        ZEL_INFO("MCU_heaterClose!");
    return -1;
}

int MCU_heatTramsFrm(McuHeater &heater, const HeatTransformParam &param)
{
    if (param.mode == ZEL_HEAT_MODE_THRESHOLDS) {
        heater.upperTemp = param.upperTemp;
        heater.floorTemp = param.floorTemp;
    }
    if (param.mode != ZEL_HEAT_MODE_BY_HAND)
        return 0;

    heater.upperTemp = kByHandUpperTemp;
    heater.floorTemp = kByHandFloorTemp;
    if (param.onOff == 1)
        return MCU_heaterOpen(channelByte(heater)) == 0 ? 0 : ZEL_FAIL("MCU_heater Open failed!");
    return MCU_heaterClose(channelByte(heater)) == 0 ? 0 : ZEL_FAIL("MCU_heater close failed!");
}

int MCU_heatInfo(McuHeater &heater)
{
    const TempValue value = measure(heater);
    ZEL_INFO("upperTemp   : %d", heater.upperTemp.load());
    ZEL_INFO("floorTemp   : %d", heater.floorTemp.load());
    ZEL_INFO("temperature : %d.%d", value.degrees, value.fraction);
    ZEL_INFO("isOpenHeat[chanl %d]  : %d", heater.channel, heater.isOpenHeat.load());
    return 0;
}

constexpr HeatOps kOps{
    .OpCreate = MCU_heatCreate,
    .OpThrRun = onState<MCU_heatRunThr>,
    .OpInfo = onState<MCU_heatInfo>,
    .OpSet = onState<MCU_heatSet>,
    .OpTransform = onState<MCU_heatTramsFrm>,
};

}  // namespace

int ZEL_mcuHeatInit() { return ZEL_heatRegister(ZEL_HEAT_MCU, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register heatdev"); }

int ZEL_mcuHeatExit() { return 0; }

}  // namespace zel
