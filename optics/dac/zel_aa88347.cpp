// The AA88347: eight 8-bit outputs behind SPI.
#include "optics/dac/zel_aa88347.h"

#include "lib/log.h"

namespace zel {
namespace {

constexpr u32 kTimeoutMs = 1000;

// The chip takes the four bits of a channel's number lowest first.
constexpr std::array<u8, ZEL_DAC_CHANNELS> kChannelCodes{0b1000, 0b0100, 0b1100, 0b0010,
                                                         0b1010, 0b0110, 0b1110, 0b0001};

void writeInitialValues(const Aa88347 &chip, const ZEL_Aa88347Cfg &cfg)
{
    for (u32 channel = 1; channel <= ZEL_DAC_CHANNELS; ++channel) {
        const u32 value = cfg.initialValues[channel - 1];
        DAC_setVolt(chip, {channel, value});
        ZEL_INFO("Dac(AA88347) chn %d val %d.", channel, value);
    }
}

}  // namespace

int DAC_setVolt(const Aa88347 &chip, const DacOutputParam &param)
{
    // One little-endian word. The record's word length decides how the controller shifts it out.
    const std::array<u8, 2> frame{static_cast<u8>(param.value), kChannelCodes[param.channel - 1]};
    VEM_SpiMsg message = spiWrite(frame);
    message.timeoutMs = kTimeoutMs;

    const Lock lock(chip.mutex);
    return chip.spi.transfer(message) ? 0 : ZEL_FAIL("Fail to send!");
}

int ZEL_88347Create(const ZEL_Aa88347Cfg &cfg, Aa88347 &chip)
{
    if (!chip.mutex.create())
        return ZEL_FAIL("Create mutex failed !");

    ZEL_INFO("busId=%d, cs=%d, bitLen=%d,freq=%d, mode=%d, csPinCfg.pinId=%d, csPinCfg.pullType=%d", cfg.busId, cfg.cs,
             cfg.bitLen, cfg.freq, cfg.mode, cfg.csPinCfg.pinId, cfg.csPinCfg.pullType);
    if (!chip.spi.create({cfg.busId, cfg.cs, cfg.bitLen, cfg.freq, cfg.mode, cfg.csPinCfg}))
        return ZEL_FAIL("Fail to init spiBus%d device%d", cfg.busId, cfg.cs);

    if (cfg.hasInitialValues)
        writeInitialValues(chip, cfg);
    return 0;
}

}  // namespace zel
