// The driver's entry and exit. No failing step stops the load: a board runs with whatever did start.
#include "board/mem/zel_mem.h"
#include "board/record/zel_record.h"
#include "board/sram/zel_sramFile.h"
#include "core/cfg/zel_cfg.h"
#include "core/hwid/zel_hwid.h"
#include "core/linux/entry.h"
#include "core/misc/zel_misc.h"
#include "core/partition/zel_partition.h"
#include "core/platform/zel_platformAdapter.h"
#include "core/proc_root.h"
#include "core/zel_bootpara.h"
#include "core/zel_walk.h"
#include "lib/file.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"

namespace zel {
namespace {

constexpr int kRevision = 13996;

constinit ModuleState<ProcDir> gDrvObj;  // the proc root

// Applications look for this directory, also while the driver is not loaded, so it outlives the driver. It is made
// only where it is known to be absent: a lookup that failed may have missed it.
void setUpMakersDir(Site site = {})
{
    const Presence presence = presenceOf("/proc/vunek");
    if (ZEL_isCutP2p() && presence == Presence::Present) {
        ZEL_removePlainProcDir("vunek");
        ZEL_INFO("cutP2p program...");
    } else if (!ZEL_isCutP2p() && presence != Presence::Present &&
               (presence == Presence::Unknown || !ZEL_createPlainProcDir("vunek"))) {
        ZEL_ERROR_AT(site, "Fail to create /proc/vunek dir ");
    }
}

void createProcRoot(Site site = {})
{
    auto root = gDrvObj.start();
    if (!root->create("zel")) {
        ZEL_WARN_AT(site, "JOQ_kProcCreate error");
        return;
    }
    root.commit();
    ZEL_INFO("JOQ_kProcCreate OK");
}

void deleteProcRoot()
{
    if (!gDrvObj)
        return;
    gDrvObj.reset();
    ZEL_INFO("JOQ_kProcDelete OK");
}

// Passes a step's result on, and logs the step when it failed.
int checked(int result, const char *step, Site site = {})
{
    if (result != 0)
        ZEL_ERROR_AT(site, "%s", step);
    return result;
}

}  // namespace

JOQ_KProcDir *ZEL_drvGetProcHandle() { return gDrvObj ? gDrvObj->get() : nullptr; }

extern "C" int ZEL_drvInit()
{
    ZEL_INFO("\n\nZEL Build on %s at %s.", __DATE__, __TIME__);
    ZEL_INFO("SVN NUM: %d.\n", kRevision);
    ZEL_DETAIL("BASE_LINE: %d", ZEL_getBaseline());

    ZEL_initBootParameter();
    setUpMakersDir();
    createProcRoot();

    checked(ZEL_PartionInit(), "ZEL_PartionInit()");  // a board need not describe its flash
    int result = checked(ZEL_hwidInit(), "ZEL_hwidInit()");
    result |= checked(ZEL_cfgInit(), "ZEL_cfgInit()");
    result |= ZEL_subModuleInit();
    result |= ZEL_platformAdapter();
    result |= ZEL_miscInit();
    result |= ZEL_sramFileInit();
    result |= ZEL_recordInit();
    result |= ZEL_cmemInit();

    if (result != 0)
        ZEL_ERROR("ZEL Driver Initial Failed !");
    else
        ZEL_INFO("ZEL Driver Initial OK !");
    return 0;
}

extern "C" void ZEL_drvDeinit()
{
    int result = ZEL_recordExit();
    result |= ZEL_sramFileDeinit();
    result |= ZEL_miscExit();
    result |= ZEL_platformAdapterExit();
    result |= ZEL_subModuleDeinit();
    result |= ZEL_cfgDeinit();
    result |= ZEL_hwidDeinit();
    result |= ZEL_PartionExit();
    deleteProcRoot();
    result |= ZEL_cmemDeinit();

    if (result != 0)
        ZEL_ERROR("ZEL Driver Exit Failed !");
    else
        ZEL_INFO("ZEL Driver Exit OK !");
}

}  // namespace zel
