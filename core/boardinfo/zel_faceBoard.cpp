// The face board's capabilities, completed from the product's identification.
#include "core/boardinfo/zel_faceBoard.h"

#include "core/cfg/zel_cfg.h"
#include "core/hwid/zel_hwid.h"
#include "lib/list.h"
#include "lib/log.h"

namespace zel {
namespace {

struct AlarmCounts {
    u16 alarmMode;
    s8 inputs;
    s8 outputs;
};

constexpr AlarmCounts kAlarmCounts[] = {
    {0, 0, 0}, {1, 4, 2}, {2, 2, 1}, {3, 1, 1}, {4, 7, 2}, {5, 4, 4}, {6, 0, 2}, {8, 2, 2},
};

// Written only while the driver loads, and valid at all times.
struct FaceBoard {
    ZEL_FaceBoardCfg caps;
    ZEL_FaceBoardExtCfg extension;
};
constinit FaceBoard gFaceBoardObj{};

void takeAlarmCountsFromHwid(ZEL_FaceBoardCfg &cfg, Site site = {})
{
    const int alarmMode = ZEL_getHwidInfo(HwidInfo::AlarmMode);
    const AlarmCounts *counts =
        findEntry(kAlarmCounts, [&](const AlarmCounts &known) { return known.alarmMode == alarmMode; });
    if (!counts) {
        ZEL_WARN_AT(site, "unkown ALARM_MODE");
        return;
    }
    cfg.alarmInCnt = counts->inputs;
    cfg.alarmOutCnt = counts->outputs;
}

}  // namespace

int ZEL_faceBoardInit()
{
    auto *cfg = cfgRecord<ZEL_FaceBoardCfg>(ModuleId::FaceBoard);
    if (!cfg)
        return ZEL_FAIL("Fail to get  Faceboard cfg init params!");

    // In the record itself, where other kernel modules find them.
    if (cfg->mode == ZEL_FACE_BOARD_COUNTS_FROM_HWID)
        takeAlarmCountsFromHwid(*cfg);
    ZEL_DETAIL("alarmin:%d alarmout:%d mixAlarmOutCnt:%d", cfg->alarmInCnt, cfg->alarmOutCnt, cfg->mixAlarmOutCnt);
    gFaceBoardObj.caps = *cfg;
    return 0;
}

int ZEL_faceBoardExit() { return 0; }

int ZEL_faceBoardExtInit()
{
    const auto *cfg = cfgRecord<ZEL_FaceBoardExtCfg>(ModuleId::FaceBoardExt);
    if (!cfg)
        return -1;
    gFaceBoardObj.extension = *cfg;
    return 0;
}

int ZEL_faceBoardExtExit() { return 0; }

int ZEL_faceBoardCapsRead(ZEL_FaceBoardCfg &caps)
{
    caps = gFaceBoardObj.caps;
    return 0;
}

int ZEL_faceBoardCapsReadExt(ZEL_FaceBoardExtCfg &caps)
{
    caps = gFaceBoardObj.extension;
    return 0;
}

}  // namespace zel
