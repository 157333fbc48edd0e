// peripherals.bin: one section for each module identifier, in order, as {count, entries, size of the entries}.
#include "core/cfg/zel_binPeripherals.h"

#include "core/cfg/cfg_file.h"
#include "core/cfg/cfg_reader.h"
#include "core/cfg/zel_binEntries.h"

namespace zel {
namespace {

constexpr const char *kPath = "/var/custom/zelConfig/peripherals.bin";
constexpr u32 kEmptySectionSize = 2 * sizeof(u32);

// In memory, by identifier. One with size 0 never gets a record from this file.
// clang-format off
constexpr std::array<u16, ZEL_MODULE_COUNT> kEntrySizes{
    /*   0 */ 8000, 140, 136, 264,  176,    0,    0, 152,    0,   0,
    /*  10 */  152, 836, 692,   0, 1544,  148,    0, 184,   20,   0,
    /*  20 */   20,  36, 320, 172,  184,  576,   64, 232,  136,  16,
    /*  30 */    0, 368, 160, 432,  268,  136, 1116,   0,   20, 200,
    /*  40 */    0, 508,  44, 260,  260, 1336,  272, 220,  124, 384,
    /*  50 */  836, 256, 268, 448,    0,   64,  264, 224,  512, 128,
    /*  60 */  100,  36,   0,  16,  172, 1172,  160,  36,  136, 268,
    /*  70 */  132,   0, 224,  64,  572,  132,  196,  32,  152, 160,
    /*  80 */  300,   0,   0, 260,   32,  136,  132, 280,  204,   4,
    /*  90 */  268, 140, 160,   0,   16,  296,   32, 268, 1844, 136,
    /* 100 */  296,  84,   0,   0,  132,  212,    0, 264,   40,   0,
    /* 110 */   48, 128,  28,  32,   96,    0,  240,  24,  136,   0,
    /* 120 */    0,   0, 264, 260,  196,  128,    0, 128,
};
// clang-format on

constexpr u32 entrySize(ModuleId id) { return kEntrySizes[static_cast<u32>(id)]; }

static_assert(entrySize(ModuleId::Motor) == sizeof(ZEL_MotorCfg));
static_assert(entrySize(ModuleId::Key) == sizeof(ZEL_KeyCfg));
static_assert(entrySize(ModuleId::Touchpanel) == sizeof(ZEL_TouchpanelCfg));
static_assert(entrySize(ModuleId::DispPower) == sizeof(ZEL_BpCfg));
static_assert(entrySize(ModuleId::Flash) == sizeof(ZEL_FlashCfg));

template <Record T>
std::span<T> entriesOf(MutableBytes record)
{
    return {reinterpret_cast<T *>(record.data()), record.size() / sizeof(T)};
}

// The caller has seen that the file holds the record's size; an entry is never shorter there than in memory.
bool readEntries(ModuleId id, ByteReader &file, Arena &memory, MutableBytes record)
{
    switch (id) {
    case ModuleId::Motor:
        return ZEL_binMotorLoad(file, memory, entriesOf<ZEL_MotorCfg>(record));
    case ModuleId::Key:
        return ZEL_binKeyLoad(file, memory, entriesOf<ZEL_KeyCfg>(record));
    case ModuleId::Touchpanel:
        return ZEL_binTouchpanelLoad(file, memory, entriesOf<ZEL_TouchpanelCfg>(record));
    case ModuleId::DispPower:
        return ZEL_binDispPowerLoad(file, memory, entriesOf<ZEL_BpCfg>(record));
    case ModuleId::Flash:
        return ZEL_binFlashLoad(file, memory, entriesOf<ZEL_FlashCfg>(record));
    default:
        return file.readBytes(record);
    }
}

// Loads one section, which enters the store whole or not at all.
bool ZEL_binPeripheralsLoad(ByteReader &file, u32 number, CfgStore &store)
{
    const ModuleId id{number};
    Arena memory;
    const CfgReader reader(file, memory);

    u32 count = 0;
    if (!reader.read(count) || !reader.holds(u64{count} * entrySize(id)))
        return false;

    const u32 size = count * entrySize(id);
    const MutableBytes record = memory.allocate(size);
    if (record.size() != size) {
        ZEL_ERROR("JOQ_memCalloc failed! i = %d, cfgSize = %d.", number, size);
        return false;
    }
    if (size > 0 && !readEntries(id, file, memory, record))
        return false;

    // The trailer gives the size in memory, also where attached lists make the section longer.
    u32 trailer = 0;
    if (!reader.read(trailer))
        return false;
    if (trailer != size) {
        ZEL_ERROR("The headerfile's version maybe different! i = %d, cfgSize = %d, aCfgSize = %d", number, size,
                  trailer);
        return false;
    }

    store.memory.adopt(memory);
    store.table[id] = {record.data(), size};
    return true;
}

}  // namespace

int ZEL_binPeripheralsCallBack(const YATRUN_Buffer *buffer, const YATRUN_User *user)
{
    auto *store = parserContext<CfgStore>(buffer, user);
    if (!store)
        return -1;

    // A file may end after any section, or before the first, and a few bytes of padding do no harm.
    ByteReader file({buffer->data, buffer->length});
    for (u32 number = 0; number < ZEL_MODULE_COUNT && file.remaining() >= kEmptySectionSize; ++number) {
        if (!ZEL_binPeripheralsLoad(file, number, *store))
            return -1;
    }
    return 0;
}

int ZEL_binPeripheralsInit(CfgStore &store)
{
    return loadCfgFile(YATRUN_PERIPHERALS, kPath, ZEL_binPeripheralsCallBack, {.context = &store});
}

void ZEL_binPeripheralsExit(CfgStore &store)
{
    store.table.records.fill({});
    store.memory.release();
}

}  // namespace zel
