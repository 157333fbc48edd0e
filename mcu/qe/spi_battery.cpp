// The battery, as the access-control microcontroller on SPI measures it.
#include <zel/battery.h>

#include "core/cfg/zel_cfg.h"
#include "lib/byte_order.h"
#include "lib/list.h"
#include "mcu/qe/spi_link.h"

namespace zel {
namespace {

constexpr u32 kReplyTimeoutMs = 500;
constexpr u8 kBatteryChannel = 0x40;
constexpr u32 kAdcMask = 0xFFF;
constexpr u32 kAdcScale = 16;

bool awaitWhole(QeSpiLink &link, PackType type, MutableBytes reply)
{
    return std::cmp_equal(link.awaitReply(type, reply, reply.size(), kReplyTimeoutMs), reply.size());
}

int MCUSPIQE_getBatteryAdcValue(QeSpiLink &link, u16 &value)
{
    std::array<u8, 3> message{kBatteryChannel};
    if (link.sendCmd(PackType::AdcValue, message) != 0)
        return ZEL_FAIL("CMD_ADC_VALUE send fail");
    if (!awaitWhole(link, PackType::AdcValue, message))
        return ZEL_FAIL("getBatteryAdcValue fail");
    if (message[0] != kBatteryChannel) {
        ZEL_WARN("getBatteryAdcValue not match");
        return -1;
    }
    value = loadLe16(Bytes(message).subspan(1));
    return 0;
}

int MCUSPIQE_getPowerLinkState(QeSpiLink &link, u32 &state)
{
    std::array<u8, 2> message{};
    if (link.sendCmd(PackType::PowerState, message) != 0)
        return ZEL_FAIL("CMD_GET_POWER_STATE send fail");
    if (!awaitWhole(link, PackType::PowerState, message))
        return ZEL_FAIL("getPowerLinkState fail");
    state = message[1];
    return 0;
}

u8 levelOf(const ZEL_BatteryCfg &cfg, u16 reading)
{
    const u32 value = cfg.adcFormat == ZEL_BATTERY_ADC_12_BITS ? (reading & kAdcMask) * kAdcScale : 0;
    const u16 *reached = findEntry(cfg.thresholds, [=](u16 threshold) { return threshold <= value; });
    return cfg.levels[reached ? reached - cfg.thresholds : ZEL_BATTERY_STEPS - 1];
}

}  // namespace

int MCUSPIQE_getBatteryInfo(QeSpiLink &link, McuBatteryInfo &battery)
{
    const auto *cfg = cfgRecord<ZEL_BatteryCfg>(ModuleId::Battery);
    if (!cfg) {
        ZEL_WARN("Get battery cfg failed!");
        return -1;
    }
    if (cfg->sampleType != ZEL_BATTERY_SAMPLED_BY_MCU) {
        ZEL_WARN("Battery SampleType is not mcu!");
        return -1;
    }

    u16 reading = 0;
    if (MCUSPIQE_getBatteryAdcValue(link, reading) != 0)
        return ZEL_FAIL("MCUSPIQE_getBatteryAdcValue fail");
    battery.level = levelOf(*cfg, reading);
    battery.sufficient = battery.level >= cfg->sufficientLevel ? 1 : 0;
    return MCUSPIQE_getPowerLinkState(link, battery.powerLink) == 0 ? 0 : ZEL_FAIL("MCUSPIQE_getPowerLinkState fail");
}

}  // namespace zel
