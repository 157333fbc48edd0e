// Tells the misc device which kind of pan-tilt-zoom head the board has. It drives nothing.
#include "optics/ptz/zel_ptz.h"

#include <zel/ptz.h>

#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "lib/log.h"

namespace zel {
namespace {

// A copy that is never torn down, so the slot can be called at any time.
constinit ZEL_PtzTypeCfg gPtzStateCfg{};

int PTZ_getTypeState(u32 &type)
{
    type = gPtzStateCfg.type;
    ZEL_INFO("PTZ_getTypeState type=%d", type);
    return 0;
}

}  // namespace

int ZEL_ptzInit()
{
    const auto *cfg = cfgRecord<const ZEL_PtzTypeCfg>(ModuleId::PtzType);
    if (!cfg) {
        ZEL_WARN("Get ptz cfg failed !");
        return -1;
    }
    gPtzStateCfg.type = cfg->type;
    ZEL_miscGetCbParams().OpGetPtzType = PTZ_getTypeState;
    return 0;
}

int ZEL_ptzExit() { return 0; }

}  // namespace zel
