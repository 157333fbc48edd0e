// An IR lamp whose current is set by a DAC channel.
#include "lib/log.h"
#include "optics/dac/zel_dac.h"
#include "optics/smartir/zel_smartIr.h"

namespace zel {
namespace {

// The output is set to 0, so no lamp lights whatever mayLight says.
int DAC_smartIrOpen(const ZEL_SmartIrCfg &cfg, DriverState &lamp, bool /*mayLight*/)
{
    if (!lamp.create<ZEL_SmartIrDacCfg>(cfg.dac))
        return -1;
    ZEL_dacOutput(cfg.dac.chip, {cfg.dac.channel, 0});
    return 0;
}

int DAC_smartIrSet(ZEL_SmartIrDacCfg &dac, const SmartIrParam &request)
{
    if (ZEL_dacOutput(dac.chip, {dac.channel, request.duty * kDacFullScale / ZEL_SMARTIR_FULL_DUTY}) == 0)
        return 0;
    ZEL_INFO("ZEL_dacOutput failed!");
    return -1;
}

// The output keeps its value, so a lamp that is lit stays lit.
int DAC_smartIrClose(const DriverState &) { return 0; }

constexpr SmartIrOps kOps{onState<DAC_smartIrSet>, DAC_smartIrOpen, DAC_smartIrClose};

}  // namespace

int ZEL_dacSmartIrInit()
{
    return ZEL_smartIrRegister(ZEL_SMARTIR_DAC, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register SmartIr");
}

int ZEL_dacSmartExit() { return 0; }

}  // namespace zel
