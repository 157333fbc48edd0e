// sensor.bin and sensorExt.bin: a record word by word, with a count and that many elements in place of each pointer.
#include "core/cfg/zel_binSensorCfg.h"

#include <zel/sensor.h>

#include "core/cfg/cfg_file.h"
#include "core/cfg/cfg_reader.h"

namespace zel {
namespace {

constexpr const char *kPath = "/var/custom/zelConfig/sensor.bin";
constexpr const char *kExtPath = "/var/custom/zelConfig/sensorExt.bin";

constexpr const char *kNoMemory = "JOQ_memCalloc failed!";
constexpr const char *kNoSensorMemory = "pSensors is null!";

// A record on its way into the store.
template <class Info>
struct Loading {
    Arena memory;
    Info *record = nullptr;
};

// Reads how many elements follow a count that was declared, and lowers that count to them.
bool readLength(const CfgCursor &reader, u32 &declared, u32 &length)
{
    if (!reader.read(declared) || !reader.read(length))
        return false;
    declared = std::min(declared, length);
    return true;
}

bool readPlainList(const CfgReader &reader, u32 &declared, Record auto *&list)
{
    u32 length = 0;
    return readLength(reader, declared, length) && reader.readList(length, list, kNoMemory);
}

// Both kinds of entry are plain bytes around their format maps.
template <class Entry>
bool readEntry(const CfgReader &reader, Entry &entry)
{
    const MutableBytes bytes = mutableBytesOf(entry);
    if (!reader.readBytes(bytes.first(offsetof(Entry, fmtMapCount))) ||
        !readPlainList(reader, entry.fmtMapCount, entry.pFmtMap) ||
        !reader.readBytes(bytes.subspan(offsetof(Entry, bytes136))))
        return false;

    if constexpr (std::is_same_v<Entry, ZEL_SenExtEntry>) {
        // The file has a word where the register writes' pointer is, but no list.
        entry.writeRegCount = 0;
        entry.writeRegInfo = nullptr;
        std::ranges::fill(entry.reserved, 0);
    }
    return true;
}

template <class Entry>
bool readEntries(const CfgReader &reader, u32 count, Entry *&list, const char *noMemory)
{
    if (count == 0)
        return true;
    const std::span entries = reader.allocate<Entry>(count, noMemory);
    list = entries.data();
    return list && std::ranges::all_of(entries, [&](Entry &entry) { return readEntry(reader, entry); });
}

bool ZEL_binLoadSensorInfo(ByteReader &file, Arena &memory, u32 count, ZEL_SenEntry *&list, const char *noMemory)
{
    return readEntries(CfgReader(file, memory), count, list, noMemory);
}

bool ZEL_binLoadSensorExtInfo(ByteReader &file, Arena &memory, u32 count, ZEL_SenExtEntry *&list, const char *noMemory)
{
    return readEntries(CfgReader(file, memory), count, list, noMemory);
}

template <class Entry>
bool readEntryList(ByteReader &file, Arena &memory, u32 &declared, Entry *&list, const char *noMemory, Site site = {})
{
    const CfgCursor reader(file, site);
    u32 length = 0;
    // An entry is never shorter in the file than in memory.
    if (!readLength(reader, declared, length) || !reader.holds(u64{length} * sizeof(Entry)))
        return false;

    if constexpr (std::is_same_v<Entry, ZEL_SenEntry>) {
        if (ZEL_binLoadSensorInfo(file, memory, length, list, noMemory))
            return true;
        ZEL_ERROR_AT(site, "ZEL_binLoadSensorInfo failed!");
    } else {
        if (ZEL_binLoadSensorExtInfo(file, memory, length, list, noMemory))
            return true;
        ZEL_ERROR_AT(site, "ZEL_binLoadSensorExtInfo failed!");
    }
    return false;
}

// The three lists that both records start with.
bool readCommonLists(ByteReader &file, Arena &memory, auto &record, Site site = {})
{
    const CfgReader reader(file, memory, site);
    return readEntryList(file, memory, record.sensorCount, record.pSensors, kNoSensorMemory, site) &&
           readPlainList(reader, record.clkSrcCount, record.pClkSrcs) &&
           readPlainList(reader, record.fpgaCount, record.pFpgas);
}

bool ZEL_binSenDrvInfoLoad(ByteReader &file, Arena &memory, ZEL_SenDrvInfo &record)
{
    return readCommonLists(file, memory, record);
}

bool ZEL_binSenDrvExtInfoLoad(ByteReader &file, Arena &memory, ZEL_SenDrvExtInfo &record)
{
    if (!readCommonLists(file, memory, record) ||
        !readEntryList(file, memory, record.modeCount, record.pModes, kNoMemory))
        return false;
    if (file.skip(sizeof(record.reserved)))
        return true;
    ZEL_ERROR("*pCfgSize = %u > %u", CfgCursor(file).endOf(sizeof(record.reserved)), file.size());
    return false;
}

// The user record's second word points to the record's size, which is the number of bytes that it takes in the file.
template <class Info>
int parse(const YATRUN_Buffer *buffer, const YATRUN_User *user, bool (*load)(ByteReader &, Arena &, Info &),
          Site site = {})
{
    auto *loading = parserContext<Loading<Info>>(buffer, user, site);
    if (!loading)
        return -1;
    if (!user->extra)
        return ZEL_FAIL_AT(site, "pCfgSize is null!");

    ByteReader file({buffer->data, buffer->length});
    if (!load(file, loading->memory, *loading->record))
        return -1;
    *static_cast<u32 *>(user->extra) = file.position();
    return 0;
}

int ZEL_binSenDrvInfoCallBack(const YATRUN_Buffer *buffer, const YATRUN_User *user)
{
    return parse(buffer, user, ZEL_binSenDrvInfoLoad);
}

int ZEL_binSenDrvExtInfoCallBack(const YATRUN_Buffer *buffer, const YATRUN_User *user)
{
    return parse(buffer, user, ZEL_binSenDrvExtInfoLoad);
}

template <class Info>
int loadRecord(CfgStore &store, ModuleId id, u32 type, const char *path, YATRUN_AnalyseCb parser, Site site = {})
{
    Loading<Info> loading;
    loading.record = loading.memory.template allocate<Info>(1).data();
    if (!loading.record)
        return ZEL_FAIL_AT(site, "alloc pSenDrvInfo failed!");

    u32 size = 0;
    if (loadCfgFile(type, path, parser, {.context = &loading, .extra = &size}, site) != 0)
        return -1;
    store.memory.adopt(loading.memory);
    store.table[id] = {loading.record, size};
    return 0;
}

}  // namespace

int ZEL_binSenDrvInfoInit(CfgStore &store)
{
    return loadRecord<ZEL_SenDrvInfo>(store, ModuleId::Sensor, YATRUN_SENSOR, kPath, ZEL_binSenDrvInfoCallBack);
}

int ZEL_binSenDrvExtInfoInit(CfgStore &store)
{
    return loadRecord<ZEL_SenDrvExtInfo>(store, ModuleId::SensorExt, YATRUN_SENSOR_EXT, kExtPath,
                                         ZEL_binSenDrvExtInfoCallBack);
}

}  // namespace zel
