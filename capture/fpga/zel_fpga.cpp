// The FPGA class: picks the board's bitstream loader and register access, and offers them as /dev/zelFpga.
#include "capture/fpga/zel_fpga.h"

#include "capture/fpga/fpga_ops.h"
#include "core/cfg/zel_cfg.h"
#include "core/hwid/zel_hwid.h"
#include "lib/char_device.h"
#include "lib/module_state.h"

namespace zel {
namespace {

// Starts the bitstream loader and the register access that the board's configuration names, then
// creates the character device through which applications use them. Each start function fills its
// part of FpgaTables, and every ioctl hands these tables to FPGA_runCommand. The loader comes
// first, then the access and last the device. The exit function drops the module with its device
// and then picks the parts to stop from the same configuration.
constexpr const char *kDeviceName = "zelFpga";
constexpr CopyErrors kCopyErrors{"Copy data from user failed !", "Copy data to user failed !"};

struct FpgaModule {
    // A reference to the configuration record and not a copy, so the record must outlive the
    // module.
    const ZEL_FpgaCfg &cfg;
    FpgaTables tables{};
    CharDevice device;
};

constinit ModuleState<FpgaModule> gObjModule;

// Only SPI access counts its users. FPGA_release tests the same condition, so that each open is
// matched by one close.
int FPGA_open(DeviceFile) { return gObjModule->cfg.regAccess == ZEL_FPGA_ACCESS_SPI ? ZEL_fpgaSpiOpen() : 0; }
int FPGA_release(DeviceFile) { return gObjModule->cfg.regAccess == ZEL_FPGA_ACCESS_SPI ? ZEL_fpgaSpiClose() : 0; }

int FPGA_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    return FPGA_runCommand(gObjModule->cfg, gObjModule->tables, command, IoctlArg(argument, kCopyErrors));
}

constexpr DeviceOps fpga_ops{.open = FPGA_open, .release = FPGA_release, .ioctl = FPGA_ioctl};

int startLoader(const ZEL_FpgaCfg &cfg, FpgaLoaderOps &ops)
{
    switch (cfg.updateMode) {
    case ZEL_FPGA_PASSIVE_SERIAL: {
        const FpgaPsCfg &pins = cfg.loader.passiveSerial;
        // The pins are printed as signed 16-bit numbers, so 0xFFFF shows as -1.
        ZEL_INFO("fpgaPs confdon:%d dclk:%d data:%d nconfig:%d status:%d", s16(pins.confDone), s16(pins.dclk),
                 s16(pins.data), s16(pins.nConfig), s16(pins.nStatus));
        return ZEL_FpgaPsInit(pins, ops) == 0 ? 0 : ZEL_FAIL("ZEL_FpgaPsInit is ERROR");
    }
    case ZEL_FPGA_ACTIVE_SERIAL:
        // No loader is started for this mode, and its operations stay empty.
        ZEL_DETAIL("ZEL_UPdateMode ASMODE");
        return 0;
    case ZEL_FPGA_SLAVE_SERIAL:
        if (ZEL_FpgaSsInit(cfg.loader.slaveSerial, ops) != 0)
            return ZEL_FAIL("ZEL_FpgaSeriInit is ERROR");
        ZEL_DETAIL("ZEL_UPdateMode SS MODE Init Success!");
        return 0;
    default:
        // An unknown mode is no failure: the device still comes up, without a loader, and register
        // access goes on working.
        ZEL_WARN("Unkown  FPGA updateMode :%d", cfg.updateMode);
        return 0;
    }
}

int startSpiAccess(const FpgaSpiCfg &cfg, FpgaTables &tables)
{
    // Each product line fills a different table: QW the register operations, OMU the callbacks and
    // the others the plain SPI transfer. The other tables stay empty.
    switch (productLine()) {
    case ZEL_PRDT_LINE_QW:
        return ZEL_fpgaSpiQwInit(cfg, tables.registers) == 0 ? 0 : ZEL_FAIL("ZEL_fpgaSpiQwInit is ERROR");
    case ZEL_PRDT_LINE_OMU:
        return ZEL_fpgaSpiOmuInit(cfg, tables.callbacks) == 0 ? 0 : ZEL_FAIL("ZEL_fpgaSpiOmuInit is ERROR");
    default:
        return ZEL_fpgaSpiInit(cfg, tables.spi) == 0 ? 0 : ZEL_FAIL("ZEL_fpgaSpiInit is ERROR");
    }
}

int startAccess(const ZEL_FpgaCfg &cfg, FpgaTables &tables)
{
    switch (cfg.regAccess) {
    case ZEL_FPGA_ACCESS_I2C: {
        const FpgaI2cCfg &i2c = cfg.access.i2c;
        ZEL_DETAIL("fpgaI2c busid:%d i2cAddr:%d mclk:%d", i2c.busId, i2c.address, i2c.mclk);
        return ZEL_FpgaRegrwI2cInit(i2c, tables.registers) == 0 ? 0 : ZEL_FAIL("ZEL_FpgaRegrwI2cInit is ERROR");
    }
    case ZEL_FPGA_ACCESS_SPI:
        return startSpiAccess(cfg.access.spi, tables);
    default:
        // Logged as an error, yet startup goes on with no register access, so the loader stays
        // usable.
        ZEL_ERROR("Unknown FPGA register access %u !", cfg.regAccess);
        return 0;
    }
}

}  // namespace

int ZEL_fpgaInit()
{
    const auto *cfg = cfgRecord<ZEL_FpgaCfg>(ModuleId::Fpga);
    if (!cfg)
        return ZEL_FAIL("ZEL_cfgGet %u is ERROR", ZEL_MODULE_FPGA);

    // After a failure, a loader or an access that did start stays until the Exit.
    auto fpga = gObjModule.start(*cfg);
    if (startLoader(*cfg, fpga->tables.loader) != 0 || startAccess(*cfg, fpga->tables) != 0)
        return -1;
    // Created last, because applications can send commands as soon as the device exists and the
    // tables must be full by then.
    if (!fpga->device.create(kDeviceName, fpga_ops))
        return ZEL_FAIL("Create cdev failed !");
    ZEL_INFO("FPGA init:%s!", kDeviceName);
    return fpga.commit();
}

int ZEL_fpgaExit()
{
    // The module goes before the loader and the access are stopped, as its tables point to their
    // functions.
    gObjModule.reset();
    const auto *cfg = cfgRecord<ZEL_FpgaCfg>(ModuleId::Fpga);
    if (!cfg)
        return 0;

    // The choice follows the configuration and not what was really started, so these exits are
    // also called after a start that failed half way.
    if (cfg->updateMode == ZEL_FPGA_PASSIVE_SERIAL)
        ZEL_FpgaPsExit();
    else if (cfg->updateMode == ZEL_FPGA_SLAVE_SERIAL)
        ZEL_FpgaSsExit();

    if (cfg->regAccess == ZEL_FPGA_ACCESS_I2C)
        ZEL_FpgaRegrwI2cExit();
    else if (productLine() == ZEL_PRDT_LINE_OMU)
        ZEL_fpgaSpiOmuExit();
    else
        ZEL_fpgaSpiExit();
    ZEL_INFO("FPGA exit:%s", kDeviceName);
    return 0;
}

}  // namespace zel
