// Finds the product's compiled sensor tables, and copies them with all that they point to.
#include "core/cfg/zel_senDrvCfg.h"

#include "core/hwid/zel_hwid.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

// Yoltra and Zimbor are each built with either of these sensors.
constexpr std::array kAlternativeSensors{51, 79};

template <class Info>
struct SensorCopy {
    Arena memory;
    Info *record = nullptr;
    u32 size = 0;
};
constinit ModuleState<SensorCopy<ZEL_SenDrvInfo>> gSenCfgObj;
constinit ModuleState<SensorCopy<ZEL_SenDrvExtInfo>> gSenExtCfgObj;

// Turns a record that still points into a compiled table into one that points to lists of its own.
class Copier {
public:
    Copier(Arena &memory, Site site) : memory_(memory), site_(site) {}

    // Lowers the count to 0 where there is no list.
    template <class T>
    [[nodiscard]] bool list(T *&items, auto &count, const char *name) const
    {
        if (!items || count == 0) {
            items = nullptr;
            count = 0;
            return true;
        }
        T *copy = memory_.allocate<T>(count).data();
        if (!copy) {
            ZEL_ERROR_AT(site_, "JOQ_memCalloc: %s failed", name);
            return false;
        }
        std::copy_n(items, count, copy);
        items = copy;
        return true;
    }

    template <class Entry>
    [[nodiscard]] bool entries(Entry *&items, u32 &count) const
    {
        return list(items, count, "pSensors") &&
               std::all_of(items, items + count, [this](Entry &entry) { return listsOf(entry); });
    }

private:
    bool listsOf(ZEL_SenEntry &entry) const { return list(entry.pFmtMap, entry.fmtMapCount, "pFmtMap"); }

    bool listsOf(ZEL_SenExtEntry &entry) const
    {
        return list(entry.pFmtMap, entry.fmtMapCount, "pFmtMap") &&
               list(entry.writeRegInfo, entry.writeRegCount, "writeRegInfo");
    }

    Arena &memory_;
    Site site_;
};

// On a failure the state is left empty.
template <class Info>
bool copyTable(ModuleState<SensorCopy<Info>> &state, const Info &table, Site site = {})
{
    auto copy = state.start();
    copy->record = copy->memory.template allocate<Info>(1).data();
    if (!copy->record) {
        ZEL_ERROR_AT(site, "JOQ_memCalloc: pDevSenCfg failed");
        return false;
    }

    Info &record = *copy->record = table;
    const Copier copier(copy->memory, site);
    if (!copier.entries(record.pSensors, record.sensorCount) ||
        !copier.list(record.pClkSrcs, record.clkSrcCount, "pClkSrcs") ||
        !copier.list(record.pFpgas, record.fpgaCount, "pFpgas"))
        return false;
    copy->size = sizeof(Info) + record.sensorCount * sizeof(*record.pSensors) +
                 record.clkSrcCount * sizeof(*record.pClkSrcs) + record.fpgaCount * sizeof(*record.pFpgas);

    if constexpr (std::is_same_v<Info, ZEL_SenDrvExtInfo>) {
        u32 modeEntries = record.modeCount * record.sensorCount;
        if (!copier.entries(record.pModes, modeEntries))
            return false;
        record.modeCount = std::min(record.modeCount, modeEntries);
        copy->size += modeEntries * sizeof(*record.pModes);
    }
    copy.commit();
    return true;
}

template <class Info>
const Info *findTable(std::span<const SensorRow<Info>> rows, const ZelPdtInfo &product)
{
    const auto listed = untilEndMark(rows, [](const auto &row) { return row.line == kSensorListEnd; });
    const auto *found = findEntry(listed, [&](const auto &row) {
        return row.line == product.nPrdtLineId && row.type == product.productType && row.variant == product.variant &&
               row.pCfg;
    });
    return found ? found->pCfg : nullptr;
}

// Where one table serves boards with different sensors, the identification text says which is fitted.
void SEN_cfgRestore()
{
    if (!isAnyProduct({"Yoltra", "Zimbor"}))
        return;
    const int chip = ZEL_getHwidInfo(HwidInfo::SensorChip);
    ZEL_INFO("SEN_cfgRestore FVIDEO_CHIP num = %d", chip);
    if (!contains(kAlternativeSensors, chip))
        ZEL_ERROR("invalid FVIDEO_CHIP num = %d", chip);
    else if (gSenCfgObj && gSenCfgObj->record->sensorCount > 0)
        gSenCfgObj->record->pSensors[0].sensorId = chip;
}

CfgRecord recordOf(auto &state) { return state ? CfgRecord{state->record, state->size} : CfgRecord{}; }

}  // namespace

void SEN_extCfgInit(std::span<const SensorRow<ZEL_SenDrvExtInfo>> rows, const ZelPdtInfo &product)
{
    const ZEL_SenDrvExtInfo *table = findTable(rows, product);
    if (!table) {
        ZEL_DETAIL("SenExtCfg not match");
        return;
    }
    ZEL_INFO("SenExtCfg Match OK,pExtCfgParams->pCfg: %p ", table);
    if (copyTable(gSenExtCfgObj, *table))
        SEN_cfgRestore();
}

void ZEL_sensorCfgInit()
{
    ZelPdtInfo product;
    if (ZEL_hwidGetPdtInfo(&product) != 0) {
        ZEL_ERROR("get pdt info failed");
        return;
    }

    if (const ZEL_SenDrvInfo *table = findTable(ZEL_getSenCfgParams(), product)) {
        ZEL_INFO("SenCfg Match OK,pCfgParams->pCfg: %p ", table);
        if (copyTable(gSenCfgObj, *table))
            SEN_cfgRestore();
    } else {
        ZEL_DETAIL("SenCfg not match");
    }
    SEN_extCfgInit(ZEL_getSenExtCfgParams(), product);
}

void ZEL_sensorCfgExit()
{
    gSenCfgObj.reset();
    gSenExtCfgObj.reset();
}

CfgRecord ZEL_getSensorCfg()
{
    const CfgRecord record = recordOf(gSenCfgObj);
    ZEL_DETAIL("SenCfgSize: %d Bytes", record.size);
    return record;
}

CfgRecord ZEL_getSensorExtCfg()
{
    const CfgRecord record = recordOf(gSenExtCfgObj);
    ZEL_DETAIL("SenExtCfgSize: %d Bytes", record.size);
    return record;
}

}  // namespace zel
