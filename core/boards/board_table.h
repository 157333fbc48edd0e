// How a board file writes its records, and how its board function edits them before they are registered.
#pragma once

#include <vem_records.h>
#include <zel/platform.h>

#include <algorithm>
#include <array>
#include <initializer_list>

#include "core/boards/zel_boards.h"
#include "core/cfg/cfg_store.h"

namespace zel {

// One record of a compiled table, at the size that the board's description states.
struct BoardRecord {
    ModuleId id;
    CfgRecord record;
};

template <u32 Size, Record T>
constexpr BoardRecord record(ModuleId id, const T &data)
{
    static_assert(sizeof(T) == Size, "a compiled record has the size that its board states");
    return {id, {&data, Size}};
}

// A pointer and its size are always set together: an alternative record may be longer than the one it replaces.
constexpr ZEL_CfgAllInfo boardTable(std::initializer_list<BoardRecord> records)
{
    ZEL_CfgAllInfo table{};
    for (const BoardRecord &entry : records)
        table[entry.id] = entry.record;
    return table;
}

// Fills a list of pins or identifiers: the given values first, then the end mark in every further entry. Zeros would
// name pin 0.
template <typename T, size_t N, typename V, size_t M>
constexpr void fillList(T (&list)[N], const std::array<V, M> &used, T end = VEM_GPIO_NONE)
{
    static_assert(M <= N, "the list has room for every value");
    std::fill(std::begin(list), std::end(list), end);
    std::copy(used.begin(), used.end(), std::begin(list));
}

// The writable copy of a board's table that its function edits. Each load starts again from the compiled table.
class BoardTable {
public:
    explicit BoardTable(const ZEL_CfgAllInfo &compiled);

    // The record must outlive the registration: a compiled one.
    template <Record T>
    void use(ModuleId id, const T &data)
    {
        table_[id] = {&data, sizeof(T)};
    }
    template <Record T>
    void use(ModuleId id, const T &&data) = delete;
    void remove(ModuleId id) { table_[id] = {}; }

    int registerTable() const { return ZEL_cfgRegister(table_); }

private:
    ZEL_CfgAllInfo &table_;
};

// The level of a pin that straps the board's hardware version, or nothing when it cannot be read.
[[nodiscard]] std::optional<u32> readConfigPin(u32 pin);

// 0 when "/var/tmp/A1B1SupportSwitch" can be read, which marks a board whose serial port switches RS-232 and RS-485.
int supportSwitch();

// Takes out the Wi-Fi record where the identification has no Wi-Fi, and the SD-card record where it has no card.
void ZEL_cfgCutdown(BoardTable &table);

// The record of the emulated board's buses, which every compiled board shares.
extern const ZEL_PlatformCfg kEmulatedBuses;

}  // namespace zel
