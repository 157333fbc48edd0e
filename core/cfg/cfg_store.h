// The configuration store as those see it that fill it: the file loaders and the compiled board tables.
#pragma once

#include <zel/module_id.h>

#include "lib/arena.h"

namespace zel {

struct CfgRecord {
    const void *data = nullptr;  // null when the record is absent
    u32 size = 0;
};

// The records of one board.
struct ZEL_CfgAllInfo {
    std::array<CfgRecord, ZEL_MODULE_COUNT> records;

    constexpr CfgRecord &operator[](ModuleId id) { return records[static_cast<u32>(id)]; }
    constexpr const CfgRecord &operator[](ModuleId id) const { return records[static_cast<u32>(id)]; }
};

struct CfgStore {
    Arena memory;  // holds the records and their lists, but for copies of the compiled sensor tables
    ZEL_CfgAllInfo table;
};

// Replaces what the store holds by a copy of a compiled table, less its sensor record. Only during ZEL_cfgInit().
int ZEL_cfgRegister(const ZEL_CfgAllInfo &table);

}  // namespace zel
