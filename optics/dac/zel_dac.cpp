// The DAC class: creates the chips of the record and sets their outputs for other modules.
#include "optics/dac/zel_dac.h"

#include "core/cfg/zel_cfg.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "optics/dac/zel_aa88347.h"

namespace zel {
namespace {

struct Slot {
    u32 type = ZEL_DAC_NONE;
    Aa88347 chip;
};

// It does not change while the class runs, so reading it takes no lock.
struct DacModule {
    std::array<Slot, ZEL_DAC_MAX_CHIPS> slots;
    u32 chipCount = 0;
};
constinit ModuleState<DacModule> gDacModule;

int refuse(Site site = {}) { return ZEL_FAIL_AT(site, "Input para error."); }

}  // namespace

int ZEL_dacOutput(u32 chip, const DacOutputParam &param)
{
    if (chip >= ZEL_DAC_MAX_CHIPS)
        return refuse();

    const auto dac = gDacModule.use();
    const u32 type = dac ? dac->slots[chip].type : u32{ZEL_DAC_NONE};
    if (type == ZEL_DAC_NONE) {
        ZEL_INFO("dacType %d, chipId %d, chipNum %d", type, chip, dac ? dac->chipCount : 0);
        return refuse();
    }
    if (type != ZEL_DAC_AA88347)
        return 0;
    if (param.channel < 1 || param.channel > ZEL_DAC_CHANNELS) {
        ZEL_INFO("chn %d", param.channel);
        return refuse();
    }
    return DAC_setVolt(dac->slots[chip].chip, param);
}

int ZEL_dacInit()
{
    const auto *cfg = cfgRecord<const ZEL_DacCfg>(ModuleId::Dac);
    if (!cfg) {
        ZEL_WARN("Get dac cfg failed!");
        return 0;
    }

    auto dac = gDacModule.start();
    for (const ZEL_DacChipCfg &entry : atMost(cfg->chips, cfg->chipCount)) {
        Slot &slot = dac->slots[dac->chipCount];
        slot.type = entry.type;
        if (entry.type == ZEL_DAC_AA88347 && ZEL_88347Create(entry.aa88347, slot.chip) != 0)
            return ZEL_FAIL("Fail to init Dac(aa88347) chip %d", dac->chipCount);
        ++dac->chipCount;
    }
    return dac.commit();
}

int ZEL_dacDeinit()
{
    gDacModule.reset();
    return 0;
}

}  // namespace zel
