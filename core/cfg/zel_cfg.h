// The configuration store: at most one record for each module identifier, made of one or more equal entries.
//
// It is filled before the first module starts and emptied after the last has stopped, so a module may keep what it
// gets here, and needs no lock to read it. A record is writable for the few modules that keep state in their own.
#pragma once

#include <zel/cfg.h>

#include "lib/types.h"

namespace zel {

int ZEL_cfgInit();
int ZEL_cfgDeinit();

// Empty when the record is absent. These work in any context.
[[nodiscard]] MutableBytes cfgBytes(ModuleId id);

[[nodiscard]] inline bool cfgPresent(ModuleId id) { return !cfgBytes(id).empty(); }

// All the whole entries, an end mark and what follows it included: see untilEndMark().
template <Record T>
[[nodiscard]] std::span<T> cfgEntries(ModuleId id)
{
    const MutableBytes bytes = cfgBytes(id);
    return {reinterpret_cast<T *>(bytes.data()), bytes.size() / sizeof(T)};
}

// The first entry. Null when the record is absent or shorter than T.
template <Record T>
[[nodiscard]] T *cfgRecord(ModuleId id)
{
    const std::span<T> entries = cfgEntries<T>(id);
    return entries.empty() ? nullptr : entries.data();
}

// Copies that entry for another module. False without it, and for a null destination.
template <Record T>
[[nodiscard]] bool copyCfgRecord(ModuleId id, T *destination)
{
    const T *record = cfgRecord<T>(id);
    if (!record || !destination)
        return false;
    *destination = *record;
    return true;
}

}  // namespace zel
