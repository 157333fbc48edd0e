// Powers the board off, through the backend that its record names.
#include "board/power/zel_shutDown.h"

#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "lib/chip_registry.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "lib/sync.h"

namespace zel {
namespace {

struct ShutDown {
    ~ShutDown()
    {
        if (backend && backend->close)
            backend->close();
    }

    Mutex mutex;
    const ShutDownOps *backend = nullptr;  // once it is open
};
constinit ModuleState<ShutDown> gShutModuleObj;
constinit ChipRegistry<ShutDownOps, ZEL_SHUTDOWN_TYPE_COUNT> gBackends;

int ZEL_shutDown()
{
    const auto state = gShutModuleObj.use();
    if (!state) {
        ZEL_INFO("shutdown function is NULL");
        return 0;
    }
    ZEL_DETAIL("shutdown system !");
    const Lock lock(state->mutex);
    return state->backend->shutdown();
}

}  // namespace

int ZEL_shutDownRegister(u32 type, const ShutDownOps *ops)
{
    return gBackends.add(type, ops) ? 0 : ZEL_FAIL("shutTypeId %u too large !", type);
}

int ZEL_shutDownInit()
{
    ZEL_miscGetCbParams().OpShutDownSystem = ZEL_shutDown;
    const auto *cfg = cfgRecord<ZEL_ShutDownCfg>(ModuleId::ShutDown);
    if (!cfg) {
        ZEL_INFO("Dev has No shutDown Cfg!");
        return 0;
    }

    auto state = gShutModuleObj.start();
    if (!state->mutex.create())
        return ZEL_FAIL("JOQ_mutexCreate failed !");
    if (cfg->type >= ZEL_SHUTDOWN_TYPE_COUNT) {
        ZEL_WARN("Unknown  Shutdown Type");
        return -1;
    }
    const ShutDownOps *backend = gBackends.find(cfg->type);
    if (backend && backend->open && backend->open(cfg->backend) != 0)
        return ZEL_FAIL("OpShutOpen failed !");
    state->backend = backend;
    if (!backend || !backend->shutdown) {
        ZEL_WARN("OpShutDown NULL");
        return -1;
    }
    return state.commit();
}

int ZEL_shutDownExit()
{
    gShutModuleObj.reset();
    return 0;
}

}  // namespace zel
