// The audio codec selection: sets the board's audio pins and starts the one codec driver that the record names.
#include "capture/audio/zel_spf.h"

#include "core/cfg/zel_cfg.h"
#include "core/hwid/zel_hwid.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

struct Codec {
    u32 maskBit;
    SpfCodecOps ops;
};

// The first match wins.
constexpr Codec kCodecs[] = {
    {ZEL_SPF_NAU8822L, {ZEL_nau8822lInit, ZEL_nau8822lExit}},
    {ZEL_SPF_AK7755, {ZEL_ak7755Init, ZEL_ak7755Exit}},
};

struct Spf {
    std::span<const SpfCodecCfg> configs;
    Pin control;
    Pin micBias;  // the misc device switches it, and relies on this claim
    const SpfCodecOps *running = nullptr;
};
constinit ModuleState<Spf> gSpfObj;

bool startPin(Pin &pin, Gpio gpio, u32 level, Site site = {})
{
    if (!gpio.present())
        return true;
    if (!pin.claimOutput(gpio)) {
        ZEL_ERROR_AT(site, "Get gpio failed %u !", gpio.word());
        return false;
    }
    pin.set(level);
    return true;
}

void logChannels(const SpfCodecCfg &codec)
{
    constexpr u32 kLogicChannels = 2;
    u32 mask = 0;
    for (const SpfChannelCfg &channel : atMost(codec.channels, codec.channelCount)) {
        if (channel.type < kLogicChannels)
            mask |= 1U << channel.type;
        ZEL_INFO("In zel: 0x%x", mask);
    }
    ZEL_INFO("HI3516A, HI3519 Can't set logic chn attrs!");
}

}  // namespace

int ZEL_spfGetCodecConfig(u32 index, SpfCodecCfg &config)
{
    const auto spf = gSpfObj.use();
    if (!spf || index >= spf->configs.size())
        return ZEL_FAIL("Unknow codec type");
    config = spf->configs[index];
    return 0;
}

int ZEL_spfInit()
{
    if (productLine() == ZEL_PRDT_LINE_QW)
        return 0;
    const auto *cfg = cfgRecord<ZEL_SpfCfg>(ModuleId::Audio);
    if (!cfg) {
        ZEL_WARN("Fail to get audio configure!");
        return 0;
    }
    if (productLine() == ZEL_PRDT_LINE_QE && cfg->codecMask != ZEL_SPF_PINS_ONLY)
        return 0;

    // Committed at once: the pins stay claimed until the Exit, whatever fails below.
    gSpfObj.start(cfg->codecs).commit();
    if (!startPin(gSpfObj->control, Gpio(cfg->controlGpio), cfg->controlLevel == 1) ||
        !startPin(gSpfObj->micBias, Gpio(cfg->micInBiasVolGpio), inverse(cfg->micInBiasVolLevel)))
        return -1;

    ZEL_INFO("codecMask : %08x, daiType: %08x", cfg->codecMask, cfg->daiType);
    if ((cfg->codecMask & ZEL_SPF_PINS_ONLY) != 0)
        return 0;

    const auto isNamed = [cfg](const Codec &codec) { return (cfg->codecMask & codec.maskBit) != 0; };
    if (const Codec *codec = findEntry(kCodecs, isNamed)) {
        if (codec->ops.init(0) != 0)
            return ZEL_FAIL("Fail to init Codec!");
        gSpfObj->running = &codec->ops;
    }
    logChannels(cfg->codecs[0]);
    return 0;
}

int ZEL_spfExit()
{
    const int result = gSpfObj && gSpfObj->running ? gSpfObj->running->exit() : 0;
    gSpfObj.reset();
    return result;
}

}  // namespace zel
