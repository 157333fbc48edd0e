// The SPI device that a microcontroller's descriptor names.
#pragma once

#include <zel/mcu.h>

#include "lib/log.h"
#include "lib/spi.h"

namespace zel {

class McuSpi {
public:
    explicit McuSpi(u32 timeoutMs) : timeoutMs_(timeoutMs) {}

    [[nodiscard]] bool create(const McuSpiCfg &cfg)
    {
        VEM_SpiDevParams params{cfg.busId, cfg.cs, cfg.bitLen, cfg.freq, cfg.mode, cfg.csPinCfg, {cfg.option}};
        params.csPinCfg.attribute = 0;
        return device_.create(params);
    }
    bool release() { return device_.release(); }

    // Each is one message, and fails for no bytes.
    [[nodiscard]] bool send(Bytes bytes) const { return run(bytes.data(), nullptr, bytes.size()); }
    [[nodiscard]] bool receive(MutableBytes bytes) const { return run(nullptr, bytes.data(), bytes.size()); }
    [[nodiscard]] bool exchange(MutableBytes bytes) const { return run(bytes.data(), bytes.data(), bytes.size()); }

private:
    [[nodiscard]] bool run(const u8 *tx, u8 *rx, u32 length) const
    {
        return device_.transfer({.tx = tx, .rx = rx, .length = length, .timeoutMs = timeoutMs_});
    }

    SpiDevice device_;
    u32 timeoutMs_;
};

// Creates the device of a microcontroller proper, and logs as its caller.
[[nodiscard]] inline int mcuSpiInit(McuSpi &spi, const McuSpiCfg &cfg, Site site = {})
{
    ZEL_INFO("mode in:0x%08x", cfg.mode);
    if (spi.create(cfg))
        return 0;
    ZEL_ERROR_AT(site, "Fail to init spi device%d", cfg.cs);
    return ZEL_FAIL_AT(site, "MCU spi init failed !");
}

}  // namespace zel
