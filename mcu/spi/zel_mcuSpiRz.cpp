// The SPI microcontroller of the RZ line, which is a source of data blocks and nothing else.
#include "mcu/spi/zel_mcuSpiRz.h"

#include "lib/module_state.h"
#include "mcu/class/mcu_link.h"
#include "mcu/spi/mcu_spi.h"

namespace zel {
namespace {

constexpr u32 kTransferTimeoutMs = 50;

constinit ModuleState<McuSpi> gMcuSpiModule;

int MCUSPIRZ_open(const McuInterfaceCfg &cfg)
{
    auto spi = gMcuSpiModule.start(kTransferTimeoutMs);
    if (mcuSpiInit(*spi, cfg.spi, "MCUSPIRZ_spiInit") != 0)
        return -1;
    ZEL_INFO("MCU SPI init ok!");
    return spi.commit();
}

int MCUSPIRZ_close()
{
    gMcuSpiModule.reset();
    return 0;
}

int MCUSPIRZ_rawRead(u32, MutableBytes bytes)
{
    if (bytes.size() > ZEL_MCU_RADAR_MAX_READ)
        return ZEL_FAIL("MCUSPI_rawRead input error. p1 = %p, p2 = %u", bytes.data(), bytes.size());
    if (!bytes.empty() && !gMcuSpiModule->receive(bytes))
        return ZEL_FAIL("MCUSPI_rawRead Fail to read!");
    return bytes.size();
}

// The microcontroller does not listen, and applications that write to it expect success.
int MCUSPIRZ_rawWrite(u32, Bytes) { return 1; }

constexpr McuOps kOps{
    .open = MCUSPIRZ_open,
    .close = MCUSPIRZ_close,
    .rawRead = whileOpen<gMcuSpiModule, MCUSPIRZ_rawRead>,
    .rawWrite = whileOpen<gMcuSpiModule, MCUSPIRZ_rawWrite>,
};

}  // namespace

int ZEL_mcuSpiRzInit()
{
    const std::optional<McuDescriptors> descriptors = mcuDescriptors();
    return descriptors ? mcuStartFirstLink(*descriptors, ZEL_MCU_INTERFACE_SPI, kOps, "MCUSPI_open is fail!") : -1;
}

int ZEL_mcuSpiRzExit() { return MCUSPIRZ_close(); }

}  // namespace zel
