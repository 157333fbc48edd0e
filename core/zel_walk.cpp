// The module walk: up the identifiers at load and down again at unload, by the table in zel_walk_table.cpp.
#include "core/zel_walk.h"

#include <zel/hwid.h>

#include "core/cfg/zel_cfg.h"
#include "core/zel_walk_table.h"
#include "lib/file.h"
#include "lib/list.h"
#include "lib/log.h"

namespace zel {
namespace {

// By identifier. A marker file may be gone by the unload, so what stops is what started.
constinit std::array<bool, ZEL_MODULE_COUNT> gStarted{};

const WalkRow *rowOf(ModuleId id)
{
    return findEntry(walkTable(), [id](const WalkRow &row) { return row.id == id; });
}

int run(std::initializer_list<WalkStep> steps)
{
    int result = 0;
    for (const WalkStep &step : steps) {
        if (step.function)
            result |= step.function();
        else
            ZEL_INFO("%s", step.text);
    }
    return result;
}

int startIfWanted(const WalkRow &row)
{
    if (!row.options.withoutRecord && !cfgPresent(row.id))
        return 0;
    if (row.options.markerFile && !fileExists(row.options.markerFile))
        return 0;
    gStarted[static_cast<u32>(row.id)] = true;
    return run(row.init);
}

// This is no failure: many such records are valid, and read by the misc device.
void reportRecordWithoutRow(u32 number, Site site = {})
{
    if (cfgPresent(ModuleId{number}))
        ZEL_ERROR_AT(site, "moduleId %u too large !", number);
}

}  // namespace

int ZEL_subModuleInit()
{
    // Nothing starts without the product information. As for the board selection, the getter fails only for null.
    ZelPdtInfo product;
    if (ZEL_hwidGetPdtInfo(&product) != 0)
        return ZEL_FAIL("Get Prodecut info failed !");
    ZEL_INFO("ZEL_subModuleInit....12345..");

    int result = 0;
    for (u32 number = 0; number < ZEL_MODULE_COUNT; ++number) {
        const ModuleId id{number};
        for (const WalkRow &early : walkTable()) {
            if (early.options.startsBefore == id)
                result |= startIfWanted(early);
        }

        const WalkRow *row = rowOf(id);
        if (!row)
            reportRecordWithoutRow(number);
        else if (!row->options.startsBefore)
            result |= startIfWanted(*row);
    }
    return result;
}

int ZEL_subModuleDeinit()
{
    int result = 0;
    for (u32 number = ZEL_MODULE_COUNT; number-- > 0;) {
        const WalkRow *row = rowOf(ModuleId{number});
        if (!row || row->options.unknownAtExit)
            reportRecordWithoutRow(number);
        if (row && std::exchange(gStarted[number], false))
            result |= run(row->exit);
    }
    return result;
}

}  // namespace zel
